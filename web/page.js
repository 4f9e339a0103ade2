// The page around the program: it fetches the program and the vocabulary, draws the screen rows
// the program sends, turns key events into the program's keys, rings the bell, fills the print
// area and, when the program has ended, offers to start it again. The program itself, in
// WebAssembly, calls the methods of the page object made here.
"use strict";

(() => {
  const ROWS = 25;
  const VOCABULARY = ["Frasi", "Parole", "Parole2"];
  // The address's options, with the replay runner's meanings; any of them makes a scripted run.
  const OPTIONS = ["clock", "tick", "key", "max-polls"];
  // Codes of the keys without a character: this plus the PC scan code (see the devices); a key
  // with none is this alone, which the program takes as code 0 then 0.
  const NO_CHARACTER = 0x110000;
  const SCAN_CODES = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    F11: 133, F12: 134, Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
    End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  const CONTROL_KEYS = { Enter: 13, Escape: 27, Backspace: 8 };
  // Alt with a key: the PC scan codes of Alt-Q ... Alt-P, Alt-A ... Alt-L, Alt-Z ... Alt-M and
  // of Alt with the digits, "-" and "=".
  const ALT_SCAN_CODES = new Map();
  [["QWERTYUIOP", 16], ["ASDFGHJKL", 30], ["ZXCVBNM", 44], ["123456789", 120], ["0-=", 129]]
    .forEach(([keys, first]) => [...keys].forEach((k, i) => ALT_SCAN_CODES.set(k, first + i)));
  const BELL_HERTZ = 880;
  const BELL_SECONDS = 0.12;

  const screen = document.getElementById("screen");
  const rows = Array.from({ length: ROWS }, () => {
    const row = document.createElement("div");
    row.className = "row";
    screen.append(row);
    return row;
  });
  const end = document.getElementById("end");
  const endText = document.getElementById("end-text");
  const restart = document.getElementById("restart");
  const printArea = document.getElementById("print");
  const announcer = document.getElementById("announce");

  // What the page tells about the run: loading, running, ended or refused; the exit status,
  // the key polls made and the bells sounded.
  const status = { state: "loading", exitStatus: null, polls: 0, bells: 0 };
  globalThis.versimacchinatore = status;

  const query = new URLSearchParams(location.search);
  const args = OPTIONS.flatMap((name) => query.getAll(name).flatMap((value) => ["--" + name, value]));
  const scripted = args.length > 0;

  // The program's code for a key event, or null when the key is not the program's.
  function keyCode(event) {
    const { key, altKey, ctrlKey, metaKey, shiftKey } = event;
    if (event.isComposing || metaKey) return null;
    if (key in SCAN_CODES) {
      return NO_CHARACTER + (altKey || ctrlKey || shiftKey ? 0 : SCAN_CODES[key]);
    }
    if (key in CONTROL_KEYS) return altKey ? NO_CHARACTER : CONTROL_KEYS[key];
    const characters = [...key];
    if (characters.length !== 1) return null;
    // Both together are AltGr on some systems: the character it gives is the key.
    if (altKey && !ctrlKey) {
      const scan = ALT_SCAN_CODES.get(key.toUpperCase());
      return NO_CHARACTER + (scan ?? 0);
    }
    if (ctrlKey && !altKey) {
      // Ctrl-C stays the browser's copy, as it is the terminal's interrupt and never a key.
      const letter = key.toUpperCase();
      if (letter < "A" || letter > "Z" || letter === "C" || shiftKey) return null;
      return letter.charCodeAt(0) - 64;
    }
    return characters[0].codePointAt(0);
  }

  let audio = null;  // made at the first key, as browsers allow sound only after one
  function wakeAudio() {
    if (audio === null && typeof AudioContext === "function") audio = new AudioContext();
  }

  let compiled = null;    // the program, compiled once
  let vocabulary = null;  // the vocabulary files' bytes by name, null for a file that did not come
  let page = null;        // the running program's page object

  // The page object for one run of the program.
  function makePage() {
    const keys = [];      // codes of the keys typed and not yet taken, oldest first
    let wake = null;      // ends the program's wait for a key
    let printing = false; // a print dialog is waiting to open

    return {
      typed(code) {
        keys.push(code);
        if (wake) wake();
      },
      drawRow(row, text, cells, colours) {
        const spans = [];
        let at = 0;
        for (let i = 0; i < cells.length; ++i) {
          const span = document.createElement("span");
          span.className = "c" + colours[i];
          span.textContent = text.slice(at, at + cells[i]);
          at += cells[i];
          spans.push(span);
        }
        rows[row].replaceChildren(...spans);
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
        if (keys.length > 0) return Promise.resolve();
        return new Promise((resolve) => {
          const timer = ms >= 0 ? setTimeout(done, ms) : null;
          function done() {
            clearTimeout(timer);
            wake = null;
            resolve();
          }
          wake = done;
        });
      },
      clockHundredths() {
        const now = new Date();
        const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
        return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
      },
      showPrint(text) {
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
      announce(text) {
        announcer.textContent = text;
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
  }

  function offerRestart(message) {
    page = null;
    endText.textContent = message;
    end.hidden = false;
    restart.focus();
  }

  async function fetchVocabularyFile(name) {
    try {
      const response = await fetch("DATI/" + name);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch {
      return null;
    }
  }

  async function compileProgram() {
    try {
      return await WebAssembly.compileStreaming(fetch("versimacchinatore.wasm"));
    } catch {
      // A host that does not name the file's type: compiled from its bytes instead.
      const response = await fetch("versimacchinatore.wasm");
      return WebAssembly.compile(await response.arrayBuffer());
    }
  }

  // Starts the program afresh, from what was fetched at the first start: a restart needs no
  // network.
  async function start() {
    end.hidden = true;
    status.state = "running";
    status.exitStatus = null;
    status.polls = 0;
    status.bells = 0;
    rows.forEach((row) => row.replaceChildren());
    printArea.textContent = "";
    announcer.textContent = "";
    page = makePage();
    await createVersimacchinatore({
      arguments: args,
      page,
      instantiateWasm(imports, received) {
        WebAssembly.instantiate(compiled, imports).then((instance) => received(instance, compiled));
        return {};
      },
      preRun: [(module) => {
        // DATI/ is made only when a file of it came, so that none gives the program's own
        // report of a missing folder.
        if (vocabulary.every((bytes) => bytes === null)) return;
        module.FS.mkdir("/DATI");
        VOCABULARY.forEach((name, i) => {
          if (vocabulary[i] !== null) module.FS.writeFile("/DATI/" + name, vocabulary[i]);
        });
      }],
    });
  }

  document.addEventListener("keydown", (event) => {
    if (page === null || scripted) return;
    const code = keyCode(event);
    if (code === null) return;
    event.preventDefault();
    wakeAudio();
    page.typed(code);
  });
  document.getElementById("keys").addEventListener("click", (event) => {
    const key = event.target.closest("button")?.dataset.key;
    if (key === undefined || page === null || scripted) return;
    wakeAudio();
    page.typed(key.codePointAt(0));
  });
  // Before the program ever loaded, starting again is loading the page again.
  restart.addEventListener("click", () => (compiled === null ? location.reload() : start()));

  Promise.all([compileProgram(), Promise.all(VOCABULARY.map(fetchVocabularyFile))])
    .then(([program, files]) => {
      compiled = program;
      vocabulary = files;
      return start();
    })
    .catch((error) => offerRestart("Il programma non si è potuto caricare: " + error));
})();
