// The web page opened from disk in headless Chromium, against the Linux build: the seed of seed
// value 42 from a disc image and from the 78 game files, byte for byte; the lines of a damaged
// image and of missing files; verify's verdict and find-seed's answer on a seed of the Linux
// build's, whole and with a file of another seed; no request leaving the page, nothing in the
// browser's console.
// Reports the page's size and its time to make a seed from an image against `ostravale
// generate` of the same image as a whole process.
//
// Usage: node page_test.mjs [--page FILE] [--linux-build DIR] [--timed-ostravale PROGRAM]
//   [--screenshot FILE] [--runs N]
// (defaults: build/web/ostravale-randomizer.html, build/test, that build's ostravale, no
// screenshot, 15 runs). Chromium is the one on PATH, or OSTRAVALE_CHROMIUM.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {parseArgs} from 'node:util';

import {unzipSync} from 'fflate';
import {chromium} from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const {values: options} = parseArgs({
  options: {
    'page': {type: 'string', default: path.join(root, 'build/web/ostravale-randomizer.html')},
    'linux-build': {type: 'string', default: path.join(root, 'build/test')},
    'screenshot': {type: 'string'},
    'timed-ostravale': {type: 'string'},
    'runs': {type: 'string', default: '15'},
  },
});
const pageFile = path.resolve(options.page);
const linuxBuild = path.resolve(options['linux-build']);
const ostravale = path.join(linuxBuild, 'src/ostravale/ostravale');
// The companion the page is timed against: an optimized build is the fair one.
const timedOstravale = path.resolve(options['timed-ostravale'] ?? ostravale);
const images = path.join(linuxBuild, 'disc-images');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ostravale-page-'));
const cue = path.join(images, 'root-mode2.cue');
const bin = path.join(images, 'root-mode2.bin');

function findChromium() {
  if (process.env.OSTRAVALE_CHROMIUM) return process.env.OSTRAVALE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (tools/install-deps chromium), nor OSTRAVALE_CHROMIUM');
}

// The seed the Linux companion makes of clean, with its lines and spoiler log.
function linuxSeed(clean, seedValue, name) {
  const out = path.join(work, name);
  const made = spawnSync(ostravale, ['generate', '--seed-value', String(seedValue), '--clean', clean,
                                     '--out', path.join(out, 'Seed'), '--spoiler', path.join(out, 'spoiler.txt')],
                         {encoding: 'utf8'});
  const seed = {seedValue, status: made.status, stdout: made.stdout,
                lines: made.stderr.split('\n').filter(Boolean)};
  if (made.status !== 0) return seed;
  seed.fingerprint = /^fingerprint ([0-9a-f]{8})$/m.exec(made.stdout)[1];
  seed.files = new Map(fs.readdirSync(path.join(out, 'Seed'))
                           .map((file) => [file, fs.readFileSync(path.join(out, 'Seed', file))]));
  seed.spoiler = fs.readFileSync(path.join(out, 'spoiler.txt'));
  return seed;
}

// A line of the companion's, as the page shows it: without the program's name and the folder the
// image or Clean lies in.
function companionLine(line, folder) {
  return line.replace(/^ostravale generate: /, '').replace(folder + path.sep, '');
}

function expectSameFiles(files, linux, what) {
  assert.deepEqual([...files.keys()].sort(), [...linux.files.keys()].sort(), `${what}: the names`);
  for (const [name, bytes] of files) {
    assert.ok(Buffer.from(bytes).equals(linux.files.get(name)), `${what}: ${name} differs from the Linux build's`);
  }
}

// The page's spoiler is the companion's, byte for byte: proved sound, as generate proves it.
function expectSameSpoiler(spoiler, linux) {
  assert.equal(linux.spoiler.toString('utf8').split('\n')[0],
               `fingerprint ${linux.fingerprint}, verified sound: the seed of seed value ` +
               `${linux.seedValue} (also ${linux.seedValue + 2 ** 31}: the same seed)`);
  assert.ok(Buffer.from(spoiler).equals(linux.spoiler),
            `the page's spoiler differs from the Linux build's:\n${Buffer.from(spoiler).toString('utf8').split('\n')[0]}`);
}

let browser;
let context;
let page;
const requests = [];
const blocked = [];
const consoleMessages = [];

async function openPage() {
  page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') consoleMessages.push(message.text());
  });
  page.on('pageerror', (error) => consoleMessages.push('uncaught: ' + error.message));
  await page.goto(pathToFileURL(pageFile).href);
}

async function giveAndMake(files, seedValue) {
  await page.setInputFiles('#choose-files', files);
  await page.fill('#seed-value', seedValue);
  // The click starts the call at once: the button stays disabled until it has ended.
  await page.click('#make-seed');
  await page.waitForSelector('#make-seed:enabled');
}

async function shownProblems(list = '#problems') {
  if (await page.isHidden(list)) return [];
  return page.$$eval(`${list} li`, (items) => items.map((item) => item.textContent));
}

async function download(selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return {name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path())};
}

before(async () => {
  assert.ok(fs.existsSync(pageFile), `no page at ${pageFile}: cmake --workflow --preset web makes it`);
  assert.ok(fs.existsSync(ostravale), `no ${ostravale}: cmake --workflow --preset test makes it`);
  assert.ok(fs.existsSync(path.join(images, 'images.stamp')), `no disc images in ${images}`);
  browser = await chromium.launch({
    executablePath: findChromium(),
    // Chromium's sandbox, but for root, which it refuses to start with one.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  context = await browser.newContext({acceptDownloads: true, viewport: {width: 1000, height: 800}});
  context.on('request', (request) => requests.push(request.url()));
  // Anything else the page asks for is stopped here, and fails the test below: the page itself
  // is the one file it may read.
  const pageUrl = pathToFileURL(pageFile).href;
  await context.route('**/*', (route) => {
    if (route.request().url() === pageUrl) return route.continue();
    blocked.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  execFileSync(path.join(linuxBuild, 'tools/sample/make-sample-clean'), [path.join(work, 'sample')]);
  await openPage();
});

after(async () => {
  await browser?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

test('the page is one file of at most 2 MiB that names its version', async () => {
  const size = fs.statSync(pageFile).size;
  console.log(`page: ${pageFile}, ${size} bytes (${(size / 1048576).toFixed(2)} MiB)`);
  assert.ok(size <= 2 * 1048576, `${size} bytes`);
  const version = /project\(ostravale-randomizer VERSION ([0-9.]+)/.exec(
      fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];
  assert.equal(await page.title(), `ostravale-randomizer ${version}`);
  assert.equal(await page.evaluate(() => window.ostravale.version), version);
});

test('the seed of a disc image, made with the controls, is the Linux build\'s byte for byte', async () => {
  const linux = linuxSeed(cue, 42, 'image-42');
  assert.equal(linux.status, 0, linux.lines.join('\n'));
  await giveAndMake([cue, bin], '42');
  assert.deepEqual(await shownProblems(), []);
  assert.equal(await page.textContent('#seed-value-line'), 'seed value 42 (also 2147483690: the same seed)');
  assert.equal(await page.textContent('#fingerprint'), linux.fingerprint);

  const zip = await download('#download-zip');
  assert.equal(zip.name, 'ostravale-seed-42.zip');
  const entries = unzipSync(new Uint8Array(zip.bytes));
  assert.ok(Object.keys(entries).every((name) => !name.includes('/')), 'every file at the top');
  expectSameFiles(new Map(Object.entries(entries)), linux, 'the zip');
  const spoiler = await download('#download-spoiler');
  assert.equal(spoiler.name, 'ostravale-seed-42-spoiler.txt');
  expectSameSpoiler(spoiler.bytes, linux);
  assert.equal(await page.textContent('#spoiler'), spoiler.bytes.toString('utf8'));
});

test('the 78 game files given to the script interface make the same seed', async () => {
  const clean = path.join(work, 'sample', 'Clean');
  const linux = linuxSeed(clean, 42, 'files-42');
  assert.equal(linux.status, 0, linux.lines.join('\n'));
  const names = fs.readdirSync(clean);
  assert.equal(names.length, 78);
  const given = names.map((name) => ({name, base64: fs.readFileSync(path.join(clean, name)).toString('base64')}));
  const result = await page.evaluate(async (files) => {
    const progress = [];
    const made = await window.ostravale.generate({
      files: files.map(({name, base64}) => ({name, bytes: Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))})),
      seedValue: 42,
      onProgress: (filesRead, total) => progress.push([filesRead, total]),
    });
    return {
      seedValue: made.seedValue,
      fingerprint: made.fingerprint,
      source: made.source,
      spoiler: made.spoiler,
      files: made.files.map(({name, bytes}) => [name, Array.from(bytes)]),
      bytesAreUint8Array: made.files.every(({bytes}) => bytes instanceof Uint8Array),
      progress,
    };
  }, given);
  assert.equal(result.seedValue, 42);
  assert.equal(result.fingerprint, linux.fingerprint);
  assert.equal(result.source, 'the 78 game files given');
  assert.ok(result.bytesAreUint8Array);
  expectSameFiles(new Map(result.files), linux, 'the files');
  expectSameSpoiler(result.spoiler, linux);
  // The files are read one by one, and the page hears of each.
  assert.deepEqual(result.progress.at(-1), [78, 78]);
  assert.ok(result.progress.length >= 78);
});

test('without a seed value typed, the seed is the clock\'s, as the classic tool takes it', async () => {
  const earliest = Math.floor(Date.now() / 1000);
  await giveAndMake([path.join(images, 'root.iso')], '');
  const latest = Math.floor(Date.now() / 1000);
  const shown = /^seed value (\d+) \(also (\d+): the same seed\)$/.exec(await page.textContent('#seed-value-line'));
  assert.ok(shown, await page.textContent('#seed-value-line'));
  const value = Number(shown[1]);
  assert.ok(value >= earliest % 2 ** 32 && value <= latest % 2 ** 32, `${value} not in [${earliest}, ${latest}]`);
  assert.equal(Number(shown[2]), (value + 2 ** 31) % 2 ** 32);
  // Its files carry the time it was made, which find-seed searches around.
  const zip = await download('#download-zip');
  const stamp = zip.bytes.readUInt32LE(zip.bytes.indexOf(Buffer.from([0x55, 0x54, 5, 0, 1])) + 5);
  assert.ok(stamp >= earliest && stamp <= latest, `${stamp}`);
});

// Each a set of files the page is given and what it must show, line by line as the companion
// writes them, or (where the page names the files otherwise than a folder does) the lines it
// must hold.
const problemCases = [
  {
    what: 'a damaged image names its file and sector',
    files: () => {
      const damaged = path.join(work, 'damaged');
      fs.mkdirSync(damaged, {recursive: true});
      const raw = fs.readFileSync(bin);
      const sample = fs.readFileSync(path.join(work, 'sample', 'Clean', 'X013.BIN'));
      const sector = Math.floor(raw.indexOf(sample.subarray(0, 256)) / 2352);
      raw[sector * 2352 + 100] ^= 0x10;
      fs.writeFileSync(path.join(damaged, 'root-mode2.bin'), raw);
      fs.copyFileSync(cue, path.join(damaged, 'root-mode2.cue'));
      return [path.join(damaged, 'root-mode2.cue'), path.join(damaged, 'root-mode2.bin')];
    },
    linux: (files) => files[0],
    holds: [/^root-mode2\.cue: \/X013\.BIN, sector \d+ fails its error check \(EDC\): damaged dump: make the image again$/],
  },
  {
    what: 'an image without two game files names both',
    files: () => [path.join(images, 'missing.iso')],
    linux: (files) => files[0],
    holds: [/^missing\.iso: X019\.BIN is not on the image$/,
            /^missing\.iso: X1Z_AS\.BIN is not on the image$/],
  },
  {
    what: '77 of the game files name the missing one',
    files: () => {
      const clean = path.join(work, 'sample', 'Clean');
      return fs.readdirSync(clean).filter((name) => name !== 'X019.BIN').map((name) => path.join(clean, name));
    },
    holds: [/^X019\.BIN: cannot read: not among the files given$/,
            /^the files given cannot give the game files named above: give the page each of them once, as copied from the disc, or the whole disc image, then make the seed again$/],
  },
  {
    what: 'a seed value that is none',
    files: () => [cue, bin],
    seedValue: '4294967296',
    holds: [/^seed value "4294967296": give a whole number from 0 to 4294967295, or none for the clock's$/],
  },
];

for (const c of problemCases) {
  test(`problems are shown on the page, as the companion words them: ${c.what}`, async () => {
    const files = c.files();
    await giveAndMake(files, c.seedValue ?? '42');
    const shown = await shownProblems();
    assert.ok(await page.isHidden('#result'), 'no seed offered');
    for (const pattern of c.holds) assert.ok(shown.some((line) => pattern.test(line)), `${pattern} in ${shown.join('\n')}`);
    if (c.linux) {
      // Every line the companion writes for the same image, but its own closing line.
      const linux = linuxSeed(c.linux(files), 42, 'problem');
      assert.equal(linux.status, 1);
      const folder = path.dirname(c.linux(files));
      assert.deepEqual(shown.slice(0, -1), linux.lines.slice(0, -1).map((line) => companionLine(line, folder)));
    }
  });
}

// What the Linux companion says of a Seed folder: its standard output, a line each.
function linuxCheck(command, clean, seedFolder) {
  const run = spawnSync(ostravale, [command, '--clean', clean, '--seed', seedFolder], {encoding: 'utf8'});
  return {status: run.status, lines: run.stdout.split('\n').filter(Boolean)};
}

async function checkWithControls(button) {
  await page.click(button);
  await page.waitForSelector(`${button}:enabled`);
  return {
    lines: (await page.textContent('#check-lines')).split('\n'),
    closing: await page.textContent('#check-closing'),
    problems: await shownProblems('#check-problems'),
    shown: await page.isVisible('#check-result'),
  };
}

test('a seed of the Linux build checked with the controls: verify and find-seed say what the companion says', async () => {
  const linux = linuxSeed(cue, 42, 'check-42');
  assert.equal(linux.status, 0, linux.lines.join('\n'));
  const seedFolder = path.join(work, 'check-42', 'Seed');
  // The seed made on the page first, as a player would before checking one.
  await giveAndMake([cue, bin], '42');
  await page.setInputFiles('#choose-seed-files', fs.readdirSync(seedFolder).map((name) => path.join(seedFolder, name)));

  const verified = linuxCheck('verify', cue, seedFolder);
  assert.equal(verified.status, 0);
  assert.deepEqual(verified.lines, [`sound: the seed of seed value 42 (also 2147483690: the same seed), fingerprint ${linux.fingerprint}`]);
  const pageVerified = await checkWithControls('#verify-seed');
  assert.deepEqual(pageVerified.problems, []);
  assert.deepEqual(pageVerified.lines, verified.lines);
  assert.ok(pageVerified.shown && pageVerified.closing === '');
  // The page as a player sees it: seed 42 made from the image above, then checked.
  if (options.screenshot) await page.screenshot({path: options.screenshot, fullPage: true});

  const found = linuxCheck('find-seed', cue, seedFolder);
  assert.equal(found.status, 0);
  assert.deepEqual(found.lines, ['seed value 42 (also 2147483690: the same seed)', `fingerprint ${linux.fingerprint}`]);
  assert.deepEqual((await checkWithControls('#find-seed')).lines, found.lines);
});

test('a file of another seed is named as the Linux verify names it, and the search shows its progress', async () => {
  const base = linuxSeed(cue, 42, 'transplant-42');
  const other = linuxSeed(cue, 7, 'transplant-7');
  assert.equal(base.status, 0);
  assert.equal(other.status, 0);
  const seedFolder = path.join(work, 'transplant-42', 'Seed');
  fs.writeFileSync(path.join(seedFolder, 'X013.BIN'), other.files.get('X013.BIN'));
  const verified = linuxCheck('verify', cue, seedFolder);
  assert.equal(verified.status, 1);
  assert.deepEqual(verified.lines, ['X013.BIN: from another seed (the rest is the seed of seed value 42 (also 2147483690: the same seed))']);
  assert.equal(linuxCheck('find-seed', cue, seedFolder).status, 1);

  const seedFiles = fs.readdirSync(seedFolder).map((name) => path.join(seedFolder, name));
  await page.setInputFiles('#choose-files', [cue, bin]);
  await page.setInputFiles('#choose-seed-files', seedFiles);
  const checked = await page.evaluate(async () => {
    const files = Array.from(document.getElementById('choose-files').files);
    const seedFiles = Array.from(document.getElementById('choose-seed-files').files);
    const progress = [];
    const verdict = await window.ostravale.verify({files, seedFiles, onProgress: (tried, total) => progress.push([tried, total])});
    const found = await window.ostravale.findSeed({files, seedFiles}).then(() => null, (error) => error.lines);
    return {verdict, progress, found};
  });
  assert.equal(checked.verdict.sound, false);
  // Of the twins, the one nearest the files' time, which the lines name second.
  assert.equal(checked.verdict.seedValue % 2 ** 31, 42);
  assert.deepEqual(checked.verdict.lines, verified.lines);
  assert.equal(checked.verdict.closing, 'no seed value makes the seed\'s files given: the files named differ from the seed ' +
                                        'of seed value 42 (also 2147483690: the same seed); 1 problem in the seed\'s files ' +
                                        'given: the seed is not to be used; make it again');
  // Every seed value was searched, and the page heard of it as the search went.
  assert.ok(checked.progress.length > 1, `${checked.progress.length} progress calls`);
  assert.deepEqual(checked.progress.at(-1), [2 ** 31, 2 ** 31]);
  assert.deepEqual(checked.found, ['no seed value makes the seed\'s files given from the game files given: it was made ' +
                                   'from other files, or changed since']);
  // A search stopped midway says so, and the next one starts afresh.
  await page.click('#verify-seed');
  await page.waitForFunction(() => document.getElementById('check-progress-text').textContent.startsWith('searching'));
  await page.click('#stop-check');
  await page.waitForSelector('#verify-seed:enabled');
  assert.deepEqual(await shownProblems('#check-problems'), ['stopped before it could check the seed: nothing was judged or made']);
  assert.ok(await page.isHidden('#check-result'));
  // The controls show the same lines.
  const shown = await checkWithControls('#verify-seed');
  assert.deepEqual(shown.lines, verified.lines);
  assert.equal(shown.closing, checked.verdict.closing);
});

test('the page\'s policy refuses any connection, from the page and from its worker', async () => {
  const refused = () => new Promise((resolve) => {
    self.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective));
    // Without the policy, the request is stopped on its way out instead, and seen below.
    fetch('http://127.0.0.1:9/').catch(() => setTimeout(() => resolve('no directive'), 1000));
  });
  // A page of its own, whose console is not the one checked below: it reports each refusal.
  const probe = await context.newPage();
  const started = probe.waitForEvent('worker');
  await probe.goto(pathToFileURL(pageFile).href);
  assert.equal(await probe.evaluate(refused), 'connect-src');
  const worker = await started;  // the page runs its engine in a worker
  assert.equal(await worker.evaluate(refused), 'connect-src');
  await probe.close();
});

test('generate from an image, against the Linux ostravale generate as a whole process', async () => {
  const runs = Number(options.runs);
  await page.setInputFiles('#choose-files', [cue, bin]);
  const pageRun = () => page.evaluate(async () => {
    const files = Array.from(document.getElementById('choose-files').files);
    const start = performance.now();
    await window.ostravale.generate({files, seedValue: 42});
    return performance.now() - start;
  });
  const linuxRun = () => {
    const start = process.hrtime.bigint();
    // With the spoiler log, which the page proves and gives back too.
    const run = spawnSync(timedOstravale, ['generate', '--seed-value', '42', '--clean', cue, '--out', path.join(work, 'timed'),
                                           '--spoiler', path.join(work, 'timed-spoiler.txt')]);
    assert.equal(run.status, 0);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  await pageRun();
  linuxRun();
  const pageTimes = [];
  const linuxTimes = [];
  for (let i = 0; i < runs; ++i) {
    pageTimes.push(await pageRun());
    linuxTimes.push(linuxRun());
  }
  // From a page just opened, as a player's first seed: the page read and its engine compiled.
  const coldTimes = [];
  for (let i = 0; i < Math.min(runs, 5); ++i) {
    const fresh = await context.newPage();
    const start = process.hrtime.bigint();
    await fresh.goto(pathToFileURL(pageFile).href);
    await fresh.setInputFiles('#choose-files', [cue, bin]);
    await fresh.evaluate(() => window.ostravale.generate(
        {files: Array.from(document.getElementById('choose-files').files), seedValue: 42}));
    coldTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
    await fresh.close();
  }
  const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
  const pageTime = median(pageTimes);
  const linuxTime = median(linuxTimes);
  const coldTime = median(coldTimes);
  console.log(`generate from ${path.basename(cue)}, median of ${runs}: the page ${pageTime.toFixed(1)} ms, ` +
              `${timedOstravale} generate ${linuxTime.toFixed(1)} ms: ${(pageTime / linuxTime).toFixed(2)} ` +
              'times (aimed at: at most 2)');
  console.log(`the first seed of a page just opened, median of ${coldTimes.length}: ${coldTime.toFixed(1)} ms ` +
              `(${(coldTime / linuxTime).toFixed(2)} times)`);
});

// The seed folders of the check tests above: the whole seed of 42, and one with x013 of seed 7,
// which only a search of every seed value tells from the rest.
test('verify and find-seed from an image, against the Linux companion as a whole process', async () => {
  const runs = Math.min(Number(options.runs), 5);
  const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
  const timeLinux = (command, seedFolder) => {
    const start = process.hrtime.bigint();
    spawnSync(timedOstravale, [command, '--clean', cue, '--seed', seedFolder]);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  await page.setInputFiles('#choose-files', [cue, bin]);
  for (const [what, folder, calls] of [
    ['the whole seed of 42', 'check-42', [['verify', 'verify'], ['findSeed', 'find-seed']]],
    ['x013 of another seed: every seed value searched', 'transplant-42', [['verify', 'verify']]],
  ]) {
    const seedFolder = path.join(work, folder, 'Seed');
    await page.setInputFiles('#choose-seed-files', fs.readdirSync(seedFolder).map((name) => path.join(seedFolder, name)));
    for (const [member, command] of calls) {
      const pageTimes = [];
      const linuxTimes = [];
      for (let i = 0; i < runs; ++i) {
        pageTimes.push(await page.evaluate(async (member) => {
          const files = Array.from(document.getElementById('choose-files').files);
          const seedFiles = Array.from(document.getElementById('choose-seed-files').files);
          const start = performance.now();
          await window.ostravale[member]({files, seedFiles}).catch(() => {});
          return performance.now() - start;
        }, member));
        linuxTimes.push(timeLinux(command, seedFolder));
      }
      const pageTime = median(pageTimes);
      const linuxTime = median(linuxTimes);
      console.log(`${member} of ${what}, median of ${runs}: the page ${pageTime.toFixed(1)} ms, ` +
                  `${timedOstravale} ${command} ${linuxTime.toFixed(1)} ms: ${(pageTime / linuxTime).toFixed(2)} times`);
    }
  }
});

// Last, so that every request of the tests above is seen.
test('nothing is in the browser\'s console, and no request leaves the page', async () => {
  assert.deepEqual(consoleMessages, []);
  const page = pathToFileURL(pageFile).href;
  const others = requests.filter((url) => url !== page && !url.startsWith('blob:null/'));
  assert.deepEqual(others, [], 'requests beside the page itself and its own blobs');
  assert.deepEqual(blocked, [], 'requests stopped on their way out');
});
