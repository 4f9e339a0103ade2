// The page's first script, at the top of its head: it asks for the program's compilation and for
// the vocabulary files before the rest of the page is read, so that they come while the browser
// builds the page. page.js takes what it started from here.
"use strict";

globalThis.versimacchinatoreBoot = (() => {
  // A promise that page.js awaits later: its failure is handled there, not reported here as one
  // that nothing handles.
  const awaited = (promise) => {
    promise.catch(() => {});
    return promise;
  };
  const vocabulary = ["Frasi", "Parole", "Parole2"];
  return {
    vocabulary,
    // The vocabulary files' responses, in the same order.
    responses: vocabulary.map((name) => awaited(fetch("DATI/" + name))),
    // The program, compiled as its bytes come.
    program: awaited(WebAssembly.compileStreaming(fetch("versimacchinatore.wasm"))),
  };
})();
