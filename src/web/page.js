// The page's own script: window.ostravale, through which scripts and the page's controls make
// seeds in the worker, and the controls themselves.
'use strict';
(() => {
  const kSeedValues = 2 ** 32;
  const $ = (id) => document.getElementById(id);

  // --- The worker and window.ostravale -----------------------------------------------------

  let worker = null;
  let nextCall = 1;
  const calls = new Map();  // id: {resolve, reject, onProgress}

  // lineOf(what) is the line of each call under way, `what` the call's purpose.
  function failAll(lineOf) {
    for (const {reject, what} of calls.values()) reject(problemError([lineOf(what)]));
    calls.clear();
  }

  // Ends every call under way: the worker cannot be stopped mid-step otherwise, and the next call
  // starts another.
  function stop() {
    if (!worker) return;
    worker.terminate();
    worker = null;
    failAll((what) => 'stopped before it could ' + what + ': nothing was judged or made');
  }

  function startWorker() {
    const url = URL.createObjectURL(
        new Blob([$('engine-script').textContent], {type: 'text/javascript'}));
    const started = new Worker(url);
    started.onmessage = ({data}) => {
      URL.revokeObjectURL(url);
      const call = calls.get(data.id);
      if (!call) return;
      if (data.progress || data.searchProgress) {
        const {filesRead, total, tried} = data.progress ?? data.searchProgress;
        if (call.onProgress) call.onProgress(data.progress ? filesRead : tried, total);
        return;
      }
      calls.delete(data.id);
      if (data.result) {
        call.resolve(data.result);
      } else if (data.problem) {
        call.reject(problemError(data.problem.lines));
      } else {
        worker = null;
        started.terminate();
        call.reject(problemError(['the page met a fault of its own and could not ' + call.what + ' (' +
                                  data.fault + '): reload the page and try again']));
      }
    };
    started.onerror = (event) => {
      event.preventDefault();
      worker = null;
      started.terminate();
      failAll(() => 'the page could not start its engine (' + (event.message || 'no reason given') +
                    '): open it in a current browser');
    };
    return started;
  }

  function problemError(lines) {
    const error = new Error(lines.join('\n'));
    error.lines = lines;
    return error;
  }

  // Each file given as the worker takes it: a File or Blob with its name, or {name, bytes}.
  function givenFiles(files) {
    if (files == null || typeof files[Symbol.iterator] !== 'function') {
      throw problemError(['files: give a list of files (File objects, or {name, bytes})']);
    }
    return Array.from(files, (file) => {
      if (typeof Blob !== 'undefined' && file instanceof Blob && typeof file.name === 'string') {
        return {name: file.name, file};
      }
      if (file && typeof file.name === 'string' &&
          (file.bytes instanceof Uint8Array || file.bytes instanceof ArrayBuffer)) {
        return {name: file.name, bytes: new Uint8Array(file.bytes)};
      }
      if (file && typeof file.name === 'string' && file.bytes instanceof Blob) {
        return {name: file.name, file: file.bytes};
      }
      throw problemError(['files: ' + String(file && file.name || file) +
                          ' is neither a File nor {name, bytes} with bytes a Uint8Array']);
    });
  }

  function seedValueOf(value, none = 'or none for the clock\'s') {
    if (value === undefined || value === null) return null;
    if (!Number.isInteger(value) || value < 0 || value >= kSeedValues) {
      throw problemError(['seed value ' + JSON.stringify(value) +
                          ': give a whole number from 0 to 4294967295, ' + none]);
    }
    return value;
  }

  function timeOf(value) {
    if (value === undefined || value === null) return null;
    if (!Number.isInteger(value)) {
      throw problemError(['around ' + JSON.stringify(value) + ': give a time in whole seconds since 1970']);
    }
    return value;
  }

  // The newest modification time of the files the browser tells one of, in seconds since 1970:
  // where find-seed begins, as the companion does with the Seed folder's files.
  function newestTime(files) {
    const times = files.filter((file) => file.file && typeof file.file.lastModified === 'number')
        .map((file) => Math.floor(file.file.lastModified / 1000));
    return times.length === 0 ? null : Math.max(...times);
  }

  // One call of the worker: what it is for the fault line, the message without its id.
  function callWorker(what, message, onProgress) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      calls.set(id, {resolve, reject, onProgress, what});
      if (!worker) worker = startWorker();
      worker.postMessage({id, ...message});
    });
  }

  // The seed of seedValue (the clock's low 32 bits when none is given) made from the files: a
  // disc image (the .cue with its .bin, or one .bin, .img or .iso) or the 78 game files. Resolves
  // to {seedValue, seedValueLine, source, fingerprint, files, spoiler, zip}; rejects with an Error
  // whose lines are the lines the page shows.
  async function generate({files, seedValue, onProgress} = {}) {
    return callWorker('make the seed', {
      kind: 'generate', files: givenFiles(files), seedValue: seedValueOf(seedValue),
      madeAt: Math.floor(Date.now() / 1000),
    }, onProgress);
  }

  // The message of a check of seedFiles, the seed's 78 files, against files, the game files or
  // disc image as generate takes them.
  function checkMessage(kind, {files, seedFiles, seedValue, around}) {
    const seed = givenFiles(seedFiles);
    return {
      kind, files: givenFiles(files), seedFiles: seed,
      seedValue: seedValueOf(seedValue, 'or none to begin at the time'), around: timeOf(around),
      newest: newestTime(seed),
    };
  }

  // verify's verdict: resolves to {sound, seedValue, lines, closing, fingerprint, source}, lines
  // as the companion writes them; rejects, with the lines the page shows, when the seed cannot
  // be judged. The search begins at seedValue, else around, else the newest time of seedFiles.
  async function verify({files, seedFiles, seedValue, around, onProgress} = {}) {
    return callWorker('check the seed', checkMessage('verify', {files, seedFiles, seedValue, around}),
                      onProgress);
  }

  // find-seed's answer: resolves to {seedValue, lines, fingerprint, source}; rejects, with the
  // lines the page shows, when no seed value makes seedFiles.
  async function findSeed({files, seedFiles, around, onProgress} = {}) {
    const found = await callWorker('search the seed values',
                                   checkMessage('findSeed', {files, seedFiles, around}), onProgress);
    return {seedValue: found.seedValue, lines: found.lines, fingerprint: found.fingerprint,
            source: found.source};
  }

  window.ostravale = Object.freeze({
    version: $('version').textContent,
    generate,
    verify,
    findSeed,
    // Ends the calls under way: each rejects with a line that says it was stopped.
    stop,
    zipName: (seedValue) => 'ostravale-seed-' + seedValue + '.zip',
    spoilerName: (seedValue) => 'ostravale-seed-' + seedValue + '-spoiler.txt',
  });

  // --- The page's controls -----------------------------------------------------------------

  let given = [];
  let downloads = [];  // object URLs of the shown seed, released when the next one is made

  let seedGiven = [];

  function givenLine(files, none) {
    const names = files.map((file) => file.name);
    return names.length === 0
        ? none
        : 'Given: ' + (names.length > 12
            ? names.slice(0, 10).join(', ') + ' and ' + (names.length - 10) + ' more'
            : names.join(', '));
  }

  function showGiven(files) {
    given = files;
    $('given').textContent = givenLine(files, 'Nothing given yet.');
  }

  function showSeedGiven(files) {
    seedGiven = files;
    $('seed-given').textContent = givenLine(files, 'No seed given yet.');
  }

  function showProblems(lines, list = $('problems')) {
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    list.hidden = lines.length === 0;
  }

  function showProgress(filesRead, total) {
    $('progress-area').hidden = false;
    $('progress').max = total;
    $('progress').value = filesRead;
    $('progress-text').textContent = 'reading the game files: ' + filesRead + ' of ' + total;
  }

  function offer(link, bytes, type, name) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    downloads.push(url);
    link.href = url;
    link.download = name;
  }

  function showResult(result) {
    $('seed-value-line').textContent = result.seedValueLine;
    $('fingerprint').textContent = result.fingerprint;
    $('source').textContent = result.source;
    $('spoiler').textContent = result.spoiler;
    offer($('download-zip'), result.zip, 'application/zip', window.ostravale.zipName(result.seedValue));
    $('download-zip').textContent = 'Download the seed (' + window.ostravale.zipName(result.seedValue) + ')';
    offer($('download-spoiler'), result.spoiler, 'text/plain',
          window.ostravale.spoilerName(result.seedValue));
    $('result').hidden = false;
  }

  async function makeSeed() {
    for (const url of downloads) URL.revokeObjectURL(url);
    downloads = [];
    $('result').hidden = true;
    showProblems([]);
    const typed = $('seed-value').value.trim();
    let seedValue = null;
    if (typed !== '') {
      seedValue = /^[0-9]{1,10}$/.test(typed) ? Number(typed) : NaN;
      if (!(seedValue < kSeedValues)) {
        showProblems(['seed value "' + typed +
                      '": give a whole number from 0 to 4294967295, or none for the clock\'s']);
        return;
      }
    }
    $('make-seed').disabled = true;
    showProgress(0, 78);
    try {
      showResult(await generate({files: given, seedValue, onProgress: showProgress}));
    } catch (error) {
      showProblems(error.lines || [String(error.message || error)]);
    } finally {
      $('make-seed').disabled = false;
      $('progress-area').hidden = true;
    }
  }

  // verify or find-seed on the seed given, against the game files given above.
  async function checkSeed(run) {
    $('check-result').hidden = true;
    showProblems([], $('check-problems'));
    for (const id of ['verify-seed', 'find-seed']) $(id).disabled = true;
    $('check-progress-area').hidden = false;
    $('check-progress').removeAttribute('value');
    $('check-progress-text').textContent = 'reading the files';
    const onProgress = (tried, total) => {
      $('check-progress').max = total;
      $('check-progress').value = tried;
      $('check-progress-text').textContent = 'searching the seed values: ' + tried + ' of ' + total + ' tried';
    };
    try {
      const answer = await run({files: given, seedFiles: seedGiven, onProgress});
      $('check-lines').textContent = answer.lines.join('\n');
      $('check-closing').textContent = answer.closing ?? '';
      $('check-closing').hidden = !answer.closing;
      $('check-result').hidden = false;
    } catch (error) {
      showProblems(error.lines || [String(error.message || error)], $('check-problems'));
    } finally {
      for (const id of ['verify-seed', 'find-seed']) $(id).disabled = false;
      $('check-progress-area').hidden = true;
    }
  }

  // The files of a drop, folders walked: their entries must be taken before the drop event ends.
  async function droppedFiles(transfer) {
    const entries = Array.from(transfer.items || [], (item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
        .filter(Boolean);
    if (entries.length === 0) return Array.from(transfer.files);
    const files = [];
    const walk = async (entry) => {
      if (entry.isFile) {
        files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) break;
          for (const inner of batch) await walk(inner);
        }
      }
    };
    for (const entry of entries) await walk(entry);
    return files;
  }

  function takeDrops(dropArea, show, problems) {
    for (const type of ['dragenter', 'dragover']) {
      dropArea.addEventListener(type, (event) => {
        event.preventDefault();
        dropArea.classList.add('over');
      });
    }
    dropArea.addEventListener('dragleave', () => dropArea.classList.remove('over'));
    dropArea.addEventListener('drop', (event) => {
      event.preventDefault();
      dropArea.classList.remove('over');
      droppedFiles(event.dataTransfer).then(show, (error) => {
        showProblems(['the browser could not give the page what was dropped (' + error.message +
                      '): choose the files instead'], problems);
      });
    });
  }

  takeDrops($('drop-area'), showGiven, $('problems'));
  takeDrops($('seed-drop-area'), showSeedGiven, $('check-problems'));
  // A drop beside the area would open the file in place of the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  $('choose-files').addEventListener('change', (event) => showGiven(Array.from(event.target.files)));
  $('choose-folder').addEventListener('change', (event) => showGiven(Array.from(event.target.files)));
  $('make-seed').addEventListener('click', makeSeed);
  $('choose-seed-files').addEventListener('change', (event) => showSeedGiven(Array.from(event.target.files)));
  $('verify-seed').addEventListener('click', () => checkSeed(verify));
  $('find-seed').addEventListener('click', () => checkSeed(findSeed));
  $('stop-check').addEventListener('click', () => window.ostravale.stop());
  // The engine is compiled while the player picks the files.
  if (!worker) worker = startWorker();
  $('seed-value').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') makeSeed();
  });
})();
