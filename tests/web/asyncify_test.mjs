// Every function of the browser program that can be on the stack while the page waits is
// rewritten for the wait: its name matches a pattern of web/asyncify_stack.txt. One left out
// would carry on past the wait at once and start again from its beginning when the wait ends.
//
// The functions that can wait are found in the program built with its functions' names (the
// build puts it in asyncify-check/ beside the WebAssembly replay runner): those that call a wait
// of the page (emscripten_sleep, pageWaitForKey), and every function that calls one of them,
// directly, through the exceptions' invoke_* calls with a known function, or through a virtual
// call of the same signature at a slot where some class's table of virtual functions holds one
// that can wait.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

const { VM_SOURCE_DIR, VM_WASM_REPLAY } = process.env;
const NAMED = path.join(path.dirname(VM_WASM_REPLAY), "asyncify-check", "versimacchinatore.wasm");
const WAITS = new Set(["emscripten_sleep", "pageWaitForKey"]);

// A name of the text format, its escapes ("\28" for "(") undone.
const unescapeName = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

// The bytes of a data segment's string in the text format.
function dataBytes(text) {
  const bytes = [];
  for (let i = 0; i < text.length; ++i) {
    if (text[i] !== "\\") {
      bytes.push(text.charCodeAt(i));
      continue;
    }
    const next = text[++i];
    if (/[0-9a-f]/.test(next)) {
      bytes.push(parseInt(text.slice(i, i + 2), 16));
      ++i;
    } else {
      bytes.push({ n: 10, t: 9, r: 13 }[next] ?? next.charCodeAt(0));
    }
  }
  return bytes;
}

// The folded expressions of a function's body as nested lists of tokens.
function parse(text) {
  const root = [];
  const stack = [root];
  for (const token of text.match(/\(|\)|[^\s()]+/g) ?? []) {
    if (token === "(") {
      const node = [];
      stack.at(-1).push(node);
      stack.push(node);
    } else if (token === ")") {
      stack.pop();
    } else {
      stack.at(-1).push(token);
    }
  }
  return root;
}

// A function type as "params -> results", from the parts of a function's header or import.
function signature(parts) {
  const of = (kind) => parts.filter((part) => Array.isArray(part) && part[0] === kind)
    .flatMap((part) => part.slice(1).filter((token) => !token.startsWith("$")));
  return `${of("param").join(" ")} -> ${of("result").join(" ")}`;
}
// The same from a type's name in the text format, such as $i32_i32_=>_none.
function signatureOfTypeName(name) {
  const [params, results] = name.slice(1).split("_=>_");
  const list = (part) => (part === "none" ? "" : part.split("_").join(" "));
  return `${list(params)} -> ${list(results)}`;
}

// Where a call through a pointer of the given type takes its function: the table index of a
// constant, the slot of a load (a virtual call, whose function is loaded from a slot of the
// object's table of virtual functions) with the call's type, or unknown.
function calleeOf(expression, type) {
  if (!Array.isArray(expression)) return { unknown: true };
  if (expression[0] === "i32.const") return { index: Number(expression[1]) };
  if (expression[0] === "i32.load") {
    const offset = expression.find((token) => typeof token === "string" && token.startsWith("offset="));
    return { slot: `${offset ? Number(offset.slice(7)) : 0}: ${type}` };
  }
  return { unknown: true };
}

async function program() {
  const { stdout } = await promisify(execFile)("wasm-opt", [NAMED, "--print"], { maxBuffer: 1 << 28 });
  const table = [];
  const elem = /^ \(elem \(i32\.const (\d+)\) (.*)\)$/m.exec(stdout);
  elem[2].split(" ").forEach((name, i) => {
    table[Number(elem[1]) + i] = unescapeName(name.slice(1));
  });
  const memory = new Map();
  for (const [, at, text] of stdout.matchAll(/^ \(data (?:\$\S+ )?\(i32\.const (\d+)\) "(.*)"\)$/gm)) {
    dataBytes(text).forEach((byte, i) => memory.set(Number(at) + i, byte));
  }
  // The invoke_* imports call the function they are given with the rest of their arguments.
  const invoked = new Map();
  for (const [line] of stdout.matchAll(/^ \(import .*\(func \$invoke_.*$/gm)) {
    const [[, , , func]] = parse(line);
    const [params, results] = signature(func).split(" -> ");
    invoked.set(unescapeName(func[1].slice(1)), `${params.split(" ").slice(1).join(" ")} -> ${results}`);
  }
  const calls = new Map();  // function name: its calls, each {name} or a call through a pointer
  const types = new Map();  // function name: its signature
  for (const body of stdout.split(/\n (?=\(func )/).slice(1)) {
    const [func] = parse(body);
    const name = unescapeName(func[1].slice(1));
    types.set(name, signature(func));
    // What each local is set to anywhere in the function: a pointer called later may have been
    // loaded into one.
    const assigned = new Map();
    const collect = (node) => {
      if (!Array.isArray(node)) return;
      if ((node[0] === "local.set" || node[0] === "local.tee") && node.length === 3) {
        if (!assigned.has(node[1])) assigned.set(node[1], []);
        assigned.get(node[1]).push(node[2]);
      }
      node.forEach(collect);
    };
    func.forEach(collect);
    const found = [];
    const through = (pointer, type) => {
      if (!Array.isArray(pointer) || pointer[0] !== "local.get") return [calleeOf(pointer, type)];
      return (assigned.get(pointer[1]) ?? []).map((value) => calleeOf(value, type));
    };
    const walk = (node) => {
      if (!Array.isArray(node)) return;
      if (node[0] === "call") {
        const callee = unescapeName(node[1].slice(1));
        if (invoked.has(callee)) found.push(...through(node[2], invoked.get(callee)));
        else found.push({ name: callee });
      } else if (node[0] === "call_indirect") {
        found.push(...through(node.at(-1), signatureOfTypeName(node[1][1])));
      }
      node.forEach(walk);
    };
    func.forEach(walk);
    calls.set(name, found);
  }
  return { table, memory, calls, types };
}

// The slots at which each function of the table stands in the tables of virtual functions in
// memory (runs of words that are all functions of the table, each run starting at its slot 0
// right after the table's offset to the top of its object, 0, and its type's address, which is 0
// too in a program built without types at run time), each slot with the function's signature:
// "offset: params -> results". The memory starts zeroed, and its data leaves runs of zeros out:
// a byte it does not hold is 0.
function slotsOf({ table, memory, types }) {
  const slots = new Map();
  const addresses = [...memory.keys()].filter((at) => at % 4 === 0).sort((a, b) => a - b);
  const byte = (at) => memory.get(at) ?? 0;
  const word = (at) => byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16) | (byte(at + 3) << 24);
  const isFunction = (at) => memory.has(at) && word(at) > 0 && word(at) < table.length;
  for (const at of addresses) {
    const type = word(at - 4);
    const startsTable = word(at - 8) === 0 && (type === 0 || memory.has(type));
    if (!isFunction(at) || !startsTable) continue;
    for (let slot = 0; isFunction(at + slot); slot += 4) {
      const name = table[word(at + slot)];
      if (!slots.has(name)) slots.set(name, new Set());
      slots.get(name).add(`${slot}: ${types.get(name)}`);
    }
  }
  return slots;
}

// std::function's swap and copies call the stored callable's copy functions, at the slot and
// with the signature of the devices' pollKey, but never the callable itself.
const NEVER_WAITS = /^(.* )?std::__2::(__function::__value_func|function)<.*>::(swap|operator=|~?__value_func|~?function)[(<]/;

function functionsThatWait(wasm) {
  const slots = slotsOf(wasm);
  const waiting = new Set();
  const waitingSlots = new Set();
  const reachesWait = (call) => (call.name !== undefined && (WAITS.has(call.name) || waiting.has(call.name)))
    || (call.index !== undefined && (waiting.has(wasm.table[call.index]) || WAITS.has(wasm.table[call.index])))
    || (call.slot !== undefined && waitingSlots.has(call.slot));
  for (let grown = true; grown;) {
    grown = false;
    for (const [name, calls] of wasm.calls) {
      if (waiting.has(name) || NEVER_WAITS.test(name) || !calls.some(reachesWait)) continue;
      waiting.add(name);
      for (const slot of slots.get(name) ?? []) waitingSlots.add(slot);
      grown = true;
    }
  }
  return waiting;
}

// A pattern of asyncify_stack.txt: "*" stands for any text.
function matches(pattern, name) {
  const expression = pattern.split("*").map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join(".*");
  return new RegExp(`^${expression}$`).test(name);
}

test("every function that can be on the stack during a wait is rewritten for it", async () => {
  const patterns = readFileSync(path.join(VM_SOURCE_DIR, "web", "asyncify_stack.txt"), "utf8")
    .split("\n").map((line) => line.trim()).filter((line) => line !== "");
  const waiting = functionsThatWait(await program());
  // The devices' waits, a key read, the program's loops (which the link puts into main) and the
  // fatal report's call are found, or the analysis found nothing.
  const KNOWN = ["vm::BrowserDevices::pollKey()", "vm::readKey(vm::Console&)", "main", "endRunWithFatalReport"];
  for (const known of KNOWN) {
    assert.ok([...waiting].some((name) => name.startsWith(known)), `${known} was not found to wait`);
  }
  const uncovered = [...waiting].filter((name) => !patterns.some((pattern) => matches(pattern, name)));
  assert.deepEqual(uncovered, [], "functions that can wait and are not in asyncify_stack.txt");
});
