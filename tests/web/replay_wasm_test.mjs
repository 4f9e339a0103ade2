// The replay runner compiled to WebAssembly, under node, against the native one: the same report,
// byte for byte, and the same printer file, for every script of the table.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { runReplay } from "./browser.mjs";
import { CASES, prepareFolder } from "./cases.mjs";

const { VM_SOURCE_DIR, VM_REPLAY_BIN, VM_WASM_REPLAY } = process.env;

for (const testCase of CASES) {
  test(testCase.name, async () => {
    const run = prepareFolder(VM_SOURCE_DIR, testCase);
    try {
      const printer = (name) => (testCase.printer ? ["--printer", name] : []);
      const native = await runReplay([VM_REPLAY_BIN], run.folder, [...testCase.options, ...printer("native.prn")]);
      const wasm = await runReplay([process.execPath, VM_WASM_REPLAY], run.folder,
        [...testCase.options, ...printer("wasm.prn")]);
      assert.equal(wasm.toString("latin1"), native.toString("latin1"));
      assert.ok(wasm.equals(native), "the reports differ in their bytes");
      if (testCase.printer) {
        const printed = readFileSync(path.join(run.folder, "native.prn"));
        assert.ok(printed.length > 0, "the native runner printed nothing");
        assert.ok(readFileSync(path.join(run.folder, "wasm.prn")).equals(printed), "the printer files differ");
      } else {
        assert.ok(!existsSync(path.join(run.folder, "wasm.prn")));
      }
    } finally {
      run.remove();
    }
  });
}
