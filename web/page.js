// The page around the program: it takes the program and the vocabulary that boot.js asked for
// (and fetches again a vocabulary file that did not come), draws the screen rows the program
// sends, shows the screen's text again for reading, tells screen readers each new screen, turns
// key events and the command buttons into the program's keys, rings the bell, fills the print
// area and, when the program has ended, offers to start it again. The program itself, in
// WebAssembly, calls the methods of the page object made here (page_calls.md beside this file
// lists them).
"use strict";

(() => {
  // The class that draws each of the 16 colours.
  const COLOUR_CLASSES = Array.from({ length: 16 }, (_, colour) => "c" + colour);
  // The vocabulary's names, and what boot.js started at the top of the page: the vocabulary's
  // responses and the program's compilation.
  const { vocabulary: VOCABULARY, responses: FIRST_RESPONSES, program: FIRST_PROGRAM } = globalThis.versimacchinatoreBoot;
  // The address's options: the replay runner's, but for its printer file (the page has no
  // files), with their meanings there; any of them makes a scripted run. (The page needs them
  // before the program starts; a test checks them against the runner's own list.)
  const OPTIONS = ["clock", "tick", "key", "max-polls"];
  const BELL_HERTZ = 880;
  const BELL_SECONDS = 0.12;
  const MODES = [
    { name: "professional", label: "Professionale", announced: "Modo professionale" },
    { name: "auto", label: "Automatico", announced: "Modo automatico" },
    { name: "colour", label: "Colore", announced: "Modo colore" },
  ];
  const CONTRAST_KEY = "versimacchinatore-contrast";
  // What the line under the grid says while the title's countdown runs, any key then switching
  // professional mode on (a command button too, which is a key), and once it has run out.
  const COUNTDOWN_NOTE = "Premi o tocca un tasto qualsiasi per inserire il modo professionale.";
  const COUNTDOWN_INSERTED = "Modo professionale inserito.";
  const COUNTDOWN_TIMED_OUT = "Tempo scaduto: modo professionale non inserito.";
  const { readTable, keyCode, leftToBrowser } = globalThis.versimacchinatoreKeys;

  const element = (id) => document.getElementById(id);
  const screen = element("screen");
  const rowsBox = element("rows");
  const textBox = element("text");
  // The screen's rows, and each row's text again in the reading view: made when the program
  // sends its table, which names how many.
  let rows = [];
  let textRows = [];
  const note = element("note");
  const fault = element("fault");
  const end = element("end");
  const endText = element("end-text");
  const restart = element("restart");
  const keyButtons = element("keys");
  const commandButtons = keyButtons.querySelectorAll("button");
  const modeButtons = keyButtons.querySelectorAll("[data-mode]");
  // The grid's description names the commands as their buttons do.
  element("commands").textContent = `Comandi: ${[...commandButtons].map((button) => button.textContent).join(", ")}.`;
  const reading = element("reading");
  const modesLine = element("modes");
  const printHead = element("print-head");
  const printArea = element("print");
  const told = element("told");
  const announcer = element("announce");
  const contrast = element("contrast");

  // What the page tells about the run: loading, running, ended, refused or failed; the exit status,
  // the key polls made, the bells sounded, and whether the program waits for a key with no end
  // (the fatal report's wait).
  const status = { state: "loading", exitStatus: null, polls: 0, bells: 0, keyAwaited: false };
  globalThis.versimacchinatore = status;

  const query = new URLSearchParams(location.search);
  const args = OPTIONS.flatMap((name) => query.getAll(name).flatMap((value) => ["--" + name, value]));
  const scripted = args.length > 0;

  // High contrast is the page's first choice. The reader may turn it off to see the screen's
  // own palette, which is then remembered on this device; the system's wish for more contrast
  // keeps it on, and the switch, shown on, cannot be turned off while the system asks for it.
  const moreContrast = matchMedia("(prefers-contrast: more)");
  let paletteChosen = false;
  function showContrast() {
    document.documentElement.classList.toggle("palette", paletteChosen);
    contrast.checked = !paletteChosen || moreContrast.matches;
    contrast.disabled = moreContrast.matches;
  }
  // The choice remembered, read once the program has drawn its first screen and waits: the
  // first reading of the device's storage holds the page for a while, and until the screen is
  // painted its colours show nowhere (the screen is painted after this, in the same turn).
  function takeContrastChoice() {
    try {
      paletteChosen = localStorage.getItem(CONTRAST_KEY) === "off";
    } catch {
      // nothing remembered: high contrast
    }
    showContrast();
  }
  moreContrast.addEventListener("change", showContrast);
  contrast.addEventListener("change", () => {
    paletteChosen = !contrast.checked;
    showContrast();
    try {
      localStorage.setItem(CONTRAST_KEY, paletteChosen ? "off" : "on");
    } catch {
      // not remembered: the switch holds for this visit
    }
  });

  const paragraphs = (lines) => lines.map((line) => {
    const paragraph = document.createElement("p");
    paragraph.textContent = line;
    return paragraph;
  });

  function say(text) {
    announcer.replaceChildren(...paragraphs([text]));
  }

  // The line under the grid: a note, or nothing.
  function showNote(text) {
    note.textContent = text;
    note.hidden = text === "";
  }

  // A row's text in the reading view: a paragraph, hidden while the row is blank.
  function textLine(text) {
    const line = document.createElement("p");
    line.textContent = text;
    line.hidden = text === "";
    return line;
  }

  // The screen's rows, count of them, blank, and their text in the reading view.
  function makeRows(count) {
    rows = Array.from({ length: count }, () => {
      const row = document.createElement("div");
      row.className = "row";
      return row;
    });
    rowsBox.replaceChildren(...rows);
    textRows = rows.map(() => textLine(""));
    textBox.replaceChildren(...textRows);
  }

  // A new screen is read from its beginning: where the reading view is shown and the reader has
  // scrolled past its top, the page goes back to it.
  function readFromTop() {
    if (scrollY === 0 || reading.offsetWidth <= 1) return;
    if (reading.getBoundingClientRect().top < 0) reading.scrollIntoView();
  }

  let audio = null;  // made at the first key, as browsers allow sound only after one
  function wakeAudio() {
    if (audio === null && typeof AudioContext === "function") audio = new AudioContext();
  }

  let compiled = null;    // the program, compiled once
  let vocabulary = null;  // the vocabulary files' bytes by name, null for a file that did not come
  let run = null;         // the running program's run, null when none runs
  let keyTable = null;    // the program's table (its key codes), from its first start

  // One run of the program: the page object whose methods it calls (page_calls.md lists them),
  // and typed, which queues a key's code for it.
  function makeRun() {
    const keys = [];      // codes of the keys typed and not yet taken, oldest first
    let wake = null;      // ends the program's wait for a key
    let printing = false; // a print dialog is waiting to open
    let modes = null;     // the modes as last told, by name
    let screensTold = 0;  // screens told to screen readers; the first is the title
    let afterWait = [];   // work left for when the program's wait ends, each in a task of its own

    // Work that can wait: done once the program's present or next wait for a key has ended and
    // it has drawn what follows, out of its way.
    function whenWaited(work) {
      afterWait.push(work);
    }
    function waited() {
      for (const work of afterWait) setTimeout(work, 0);
      afterWait = [];
    }

    // A key for the program; the note of the title's countdown has then been read.
    function typed(code) {
      keys.push(code);
      if (!scripted) showNote("");
      if (wake) wake();
    }

    const calls = {
      // A vocabulary file's bytes, null for one that did not come.
      vocabularyFile(name) {
        const i = VOCABULARY.indexOf(name);
        return i < 0 ? null : vocabulary[i];
      },
      table(text) {
        keyTable = readTable(text);
        makeRows(keyTable.rows);
      },
      // The row's runs go into the spans it has, one each, changed only where they differ; spans
      // are added or taken away only when the count of runs changes. The reading view shows the
      // row's text without the blanks at its ends (every other glyph stays), and no row that is
      // blank; a row whose text changed is a new paragraph in place of the old, which is new
      // text to read rather than text that has moved.
      drawRow(row, text, cells, colours) {
        const shown = text.replace(/^ +| +$/g, "");
        if (textRows[row].textContent !== shown) {
          const line = textLine(shown);
          textRows[row].replaceWith(line);
          textRows[row] = line;
        }
        const box = rows[row];
        let span = box.firstElementChild;
        let at = 0;
        for (let i = 0; i < cells.length; ++i) {
          const part = text.slice(at, at + cells[i]);
          at += cells[i];
          if (span === null) {
            span = document.createElement("span");
            box.append(span);
          }
          if (span.className !== COLOUR_CLASSES[colours[i]]) span.className = COLOUR_CLASSES[colours[i]];
          if (span.textContent !== part) span.textContent = part;
          span = span.nextElementSibling;
        }
        while (span !== null) {
          const next = span.nextElementSibling;
          span.remove();
          span = next;
        }
      },
      ring() {
        if (audio === null) return;
        const tone = audio.createOscillator();
        const volume = audio.createGain();
        tone.frequency.value = BELL_HERTZ;
        volume.gain.value = 0.2;
        tone.connect(volume).connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + BELL_SECONDS);
      },
      takeKey() {
        return keys.length > 0 ? keys.shift() : -1;
      },
      dropKeys() {
        keys.length = 0;
      },
      waitForKey(ms) {
        if (keys.length > 0) {
          waited();
          return Promise.resolve();
        }
        return new Promise((resolve) => {
          const timer = ms >= 0 ? setTimeout(done, ms) : null;
          status.keyAwaited = timer === null;
          function done() {
            clearTimeout(timer);
            wake = null;
            status.keyAwaited = false;
            resolve();
            waited();
          }
          wake = done;
        });
      },
      localTime() {
        const now = new Date();
        return [now.getHours(), now.getMinutes(), now.getSeconds(), now.getMilliseconds()];
      },
      showPrint(text) {
        printHead.textContent = `VERSIMACCHINATORE — ${new Date().toLocaleDateString("it-IT",
          { day: "numeric", month: "long", year: "numeric" })}`;
        printArea.textContent = text;
      },
      offerPrint() {
        // The dialog opens once the program is waiting again, never in the middle of its work.
        if (printing) return;
        printing = true;
        setTimeout(() => {
          printing = false;
          window.print();
        }, 0);
      },
      // A new screen's text, one line each, told to screen readers line by line. The first is
      // the title's, whose countdown takes any key, as the line under the grid says (and tells);
      // the next comes once the countdown is over, and what came of it stays under the grid until
      // the next key (told when the time ran out: professional mode switched on is told as every
      // change of mode is).
      tellScreen(text) {
        told.replaceChildren(...paragraphs(text.split("\n")));
        screensTold += 1;
        if (!scripted && screensTold === 1) {
          showNote(COUNTDOWN_NOTE);
          say(COUNTDOWN_NOTE);
        }
        if (!scripted && screensTold === 2) {
          showNote(modes?.professional ? COUNTDOWN_INSERTED : COUNTDOWN_TIMED_OUT);
          if (!modes?.professional) say(COUNTDOWN_TIMED_OUT);
        }
        readFromTop();
      },
      modes(professional, auto, colour) {
        const now = { professional, auto, colour };
        modesLine.textContent = MODES.map(({ name, label }) => `${label}: ${now[name] ? "sì" : "no"}`).join(" · ");
        for (const button of modeButtons) {
          button.setAttribute("aria-pressed", String(Boolean(now[button.dataset.mode])));
        }
        const changed = modes === null ? [] : MODES.filter(({ name }) => Boolean(now[name]) !== Boolean(modes[name]));
        if (changed.length > 0) {
          say(changed.map(({ name, announced }) => `${announced} ${now[name] ? "attivato" : "disattivato"}.`).join(" "));
        }
        modes = now;
      },
      counts(polls, bells) {
        status.polls = polls;
        status.bells = bells;
      },
      ended(exitStatus) {
        status.exitStatus = exitStatus;
        status.state = "ended";
        offerRestart("Il programma è terminato.");
      },
      refuse(message) {
        status.state = "refused";
        offerRestart(message);
      },
    };
    return { calls, typed, whenWaited };
  }

  // After the end only the restart button can be reached: the grid and the command buttons, which
  // stay listed, no longer take the focus.
  function setCommands(enabled) {
    for (const button of commandButtons) button.disabled = !enabled;
  }
  function offerRestart(message) {
    run = null;
    showNote("");
    endText.textContent = message;
    end.hidden = false;
    setCommands(false);
    screen.removeAttribute("tabindex");
    say(message);
    restart.focus();
  }

  // The i-th vocabulary file's bytes, or the reason why it did not come (the program then reports
  // the file as missing, as it would on a disk): the first time from the response that boot.js
  // asked for, and again, after a failure, with no copy that the browser may hold.
  async function fetchVocabularyFile(i, again) {
    try {
      const response = await (again ? fetch("DATI/" + VOCABULARY[i], { cache: "no-cache" }) : FIRST_RESPONSES[i]);
      if (!response.ok) return { reason: `HTTP ${response.status}${response.statusText ? " " + response.statusText : ""}` };
      return { bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch {
      return { reason: "rete non raggiungibile" };
    }
  }

  // Fetches the files that are still missing; says beside the grid which did not come, and why.
  async function fetchVocabulary() {
    const files = await Promise.all(VOCABULARY.map((name, i) =>
      (vocabulary?.[i] ? { bytes: vocabulary[i] } : fetchVocabularyFile(i, vocabulary !== null))));
    vocabulary = files.map((file) => file.bytes ?? null);
    const failed = files.flatMap((file, i) => (file.reason ? [`DATI/${VOCABULARY[i]} (${file.reason})`] : []));
    fault.textContent = failed.length === 1
      ? `Il file del vocabolario ${failed[0]} non si è potuto scaricare.`
      : `I file del vocabolario ${failed.join(", ")} non si sono potuti scaricare.`;
    fault.hidden = failed.length === 0;
  }

  async function compileProgram() {
    try {
      return await FIRST_PROGRAM;
    } catch {
      // A host that does not name the file's type: compiled from its bytes instead.
      const response = await fetch("versimacchinatore.wasm");
      return WebAssembly.compile(await response.arrayBuffer());
    }
  }

  // Starts the program afresh, from what was fetched before: a restart needs the network only
  // for a vocabulary file that did not come.
  async function start() {
    end.hidden = true;
    showNote("");
    setCommands(true);
    screen.tabIndex = 0;
    status.state = "running";
    status.exitStatus = null;
    status.polls = 0;
    status.bells = 0;
    status.keyAwaited = false;
    printArea.textContent = "";
    printHead.textContent = "";
    told.replaceChildren();
    announcer.replaceChildren();
    run = makeRun();
    await createVersimacchinatore({
      arguments: args,
      page: run.calls,
      instantiateWasm(imports, received) {
        WebAssembly.instantiate(compiled, imports).then((instance) => received(instance, compiled));
        return {};
      },
    });
    focusGrid();
  }

  // Once the program has drawn its first screen and waits, the grid takes the focus, unless the
  // reader has put it elsewhere or the run has already ended. Not before: the focus needs the
  // page laid out, which would be done once more before the program starts, while the first
  // screen is laid out after this all the same.
  function focusGrid() {
    if (run !== null && (document.activeElement === restart || document.activeElement === document.body)) screen.focus();
  }

  document.addEventListener("keydown", (event) => {
    if (run === null || scripted || keyTable === null) return;
    const browsers = leftToBrowser(event);
    if (browsers && (event.key === "Enter" || event.key === " ") && !(event.altKey || event.ctrlKey || event.metaKey)) return;
    const code = keyCode(event, keyTable);
    if (code === null) return;
    if (!browsers) event.preventDefault();
    wakeAudio();
    run.typed(code);
  });
  keyButtons.addEventListener("click", (event) => {
    const key = event.target.closest("button")?.dataset.key;
    if (key === undefined || run === null || scripted) return;
    wakeAudio();
    run.typed(key.codePointAt(0));
  });
  // Before the program ever loaded, starting again is loading the page again.
  restart.addEventListener("click", async () => {
    if (compiled === null) {
      location.reload();
      return;
    }
    await fetchVocabulary();
    await start();
  });

  // A fault of the program itself (a trap, or an abort of its library, which the page's program
  // does not catch) ends the run where it stands: the page says so and offers to start again, as
  // at any other end.
  function programFailed(error) {
    if (run === null || !(error instanceof WebAssembly.RuntimeError)) return;
    status.state = "failed";
    offerRestart("Il programma si è fermato per un errore interno.");
  }
  window.addEventListener("error", (event) => programFailed(event.error));
  window.addEventListener("unhandledrejection", (event) => programFailed(event.reason));

  // The page keeps working without the network once it has been loaded. The worker is
  // registered once the program's first wait has ended (the title's countdown is then on the
  // screen): its registration, and its first fetches of every file of the page, would otherwise
  // come in the way of the page's own work.
  function keepForOffline() {
    if ("serviceWorker" in navigator && !scripted) navigator.serviceWorker.register("sw.js").catch(() => {});
  }

  // Marks on the page's timeline, for its figures: the program compiled with the vocabulary
  // there, and the program waiting for the first time, its first screen drawn.
  Promise.all([compileProgram(), fetchVocabulary()])
    .then(([program]) => {
      compiled = program;
      performance.mark("versimacchinatore-ready");
      return start();
    })
    .then(() => {
      performance.mark("versimacchinatore-waits");
      run?.whenWaited(keepForOffline);
    })
    .catch((error) => offerRestart("Il programma non si è potuto caricare: " + error))
    .finally(takeContrastChoice);
})();
