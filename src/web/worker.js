// The page's worker, after the engine's script in the same file: it runs the engine, so that the
// page stays responsive however long a step takes, and reads the files given where the engine
// asks, so that a disc image is never read whole.
'use strict';

let given = [];  // the files of the call under way: a File (or Blob) or a Uint8Array each

const engineReady = OstravaleEngine({
  print() {},
  printErr() {},
  readGiven(id, offset, into, size) {
    try {
      const file = given[id];
      const bytes = file instanceof Uint8Array
          ? file.subarray(offset, offset + size)
          : new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(offset, offset + size)));
      if (bytes.length !== size) return 1;
      this.HEAPU8.set(bytes, into);
      return 0;
    } catch {
      return 1;
    }
  },
  progress() {},
  searchProgress() {},
});

function text(engine, call, which) {
  return engine.UTF8ToString(engine._ostravale_call_text(call, which));
}

function copied(engine, pointer, size) {
  return engine.HEAPU8.slice(pointer >>> 0, (pointer >>> 0) + size);
}

// The files of a call handed to the engine, numbered as `given` holds them: the game files or
// image, then the seed's files of a check.
function giveFiles(engine, call, files, seedFiles = []) {
  given = [...files, ...seedFiles].map((file) => file.bytes ?? file.file);
  [...files.map((file) => [file, 0]), ...seedFiles.map((file) => [file, 1])].forEach(([file, seed], index) => {
    const size = file.bytes ? file.bytes.length : file.file.size;
    engine.ccall('ostravale_call_give', null, ['number', 'string', 'number', 'number', 'number'],
                 [call, file.name, size, index, seed]);
  });
}

function lines(engine, call) {
  return text(engine, call, 2).split('\n').filter((line) => line !== '');
}

function generate(engine, call, {id, files, seedValue, madeAt}) {
  engine.progress = (filesRead, total) => postMessage({id, progress: {filesRead, total}});
  giveFiles(engine, call, files);
  engine._ostravale_call_run(call, seedValue === null ? 0 : 1, seedValue ?? 0, madeAt);
  if (!engine._ostravale_call_made(call)) {
    postMessage({id, problem: {lines: lines(engine, call)}});
    return;
  }
  const seedFiles = [];
  for (let i = 0; i < engine._ostravale_call_file_count(call); ++i) {
    seedFiles.push({
      name: engine.UTF8ToString(engine._ostravale_call_file_name(call, i)),
      bytes: copied(engine, engine._ostravale_call_file_bytes(call, i),
                    engine._ostravale_call_file_size(call, i)),
    });
  }
  const result = {
    seedValue: engine._ostravale_call_seed_value(call) >>> 0,
    seedValueLine: text(engine, call, 0),
    source: text(engine, call, 1),
    fingerprint: text(engine, call, 3),
    files: seedFiles,
    spoiler: text(engine, call, 4),
    zip: copied(engine, engine._ostravale_call_zip_bytes(call), engine._ostravale_call_zip_size(call)),
  };
  postMessage({id, result}, [result.zip.buffer, ...seedFiles.map((file) => file.bytes.buffer)]);
}

// verify's verdict or find-seed's answer. A value not given is null.
function check(engine, call, {id, kind, files, seedFiles, seedValue, around, newest}) {
  engine.searchProgress = (tried, total) => postMessage({id, searchProgress: {tried, total}});
  giveFiles(engine, call, files, seedFiles);
  engine._ostravale_call_check(call, kind === 'findSeed' ? 1 : 0, seedValue === null ? 0 : 1,
                               seedValue ?? 0, around === null ? 0 : 1, around ?? 0,
                               newest === null ? 0 : 1, newest ?? 0);
  const verdict = engine._ostravale_call_verdict(call);
  if (verdict === 0) {
    postMessage({id, problem: {lines: lines(engine, call)}});
    return;
  }
  const value = engine._ostravale_call_check_seed_value(call);
  postMessage({id, result: {
    sound: verdict === 2,
    seedValue: value < 0 ? null : value,
    lines: lines(engine, call),
    closing: text(engine, call, 7),
    fingerprint: text(engine, call, 6),
    source: text(engine, call, 5),
  }});
}

function run(engine, data) {
  const call = engine._ostravale_call_new();
  try {
    (data.kind === 'generate' ? generate : check)(engine, call, data);
  } finally {
    engine._ostravale_call_delete(call);
    given = [];
  }
}

onmessage = async ({data}) => {
  let engine;
  try {
    engine = await engineReady;
    run(engine, data);
  } catch (error) {
    // The engine cannot go on after a fault: the page starts another worker for the next call.
    postMessage({id: data.id, fault: String(error && error.message || error)});
  }
};
