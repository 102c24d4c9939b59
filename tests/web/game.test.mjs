// game.test: the browser build played in Debian's chromium as a player would, by touch on a
// phone-sized page or with the mouse on a desktop one, read from the drawn page and the game's
// own figures.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {
  box, centre, holdSoundBack, launch, listen, open, repo, serve, shot, sound, stats, until, untilDrawn,
  waitForStats,
} from './browser.mjs';

const phone = {width: 390, height: 844, touch: true};
const white = ([r, g, b]) => r > 200 && g > 200 && b > 200;

let server;
before(async () => {
  server = await serve();
});
after(() => server.close());

// Each test its own browser, so its own storage: a player who never played.
async function withBrowser(fn) {
  const b = await launch();
  try {
    await fn(b.browser);
  } finally {
    await b.close();
  }
}

async function tap(page, name) {
  const b = await box(page, name);
  assert.ok(b, `${name} is not on screen`);
  const {x, y} = centre(b);
  await page.touchscreen.tap(x, y);
}

// A menu that fades in takes presses only once it is fully shown: a tap while it is still
// fading does nothing, and the player taps again. The game ignores taps while the change a tap
// started is under way, so a second tap cannot start another.
async function tapUntil(page, name, test, what, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    await tap(page, name);
    try {
      return await waitForStats(page, test, what, 2000);
    } catch (error) {
      if (Date.now() - start > timeout) throw error;
    }
  }
}

// A returning player: settings as an earlier visit left them in the browser's storage, put there
// before the game first runs on this profile (from a scripted run's page, which keeps its own
// folder and leaves the stored one alone).
async function seedProgress(browser, settings) {
  const folder = mkdtempSync(join(tmpdir(), 'octaroll-progress-'));
  let bytes;
  try {
    const file = join(folder, 'octaroll.db');
    const rows = Object.entries(settings).map(([k, v]) => `('${k}', ${Number(v)})`).join(', ');
    execFileSync('sqlite3', [file, 'CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL); ' +
                 `INSERT INTO settings VALUES ${rows};`]);
    bytes = [...readFileSync(file)];
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
  const page = await browser.newPage();
  await page.goto(`${server.url}?headless&script=${encodeURIComponent('at 0 quit')}`);
  await until(page, () => Module.lines.some(l => l.startsWith('{"frames"')), 'the empty run');
  const error = await page.evaluate(bytes => new Promise(done => {
    FS.mkdirTree('/persist/octaroll');
    FS.writeFile('/persist/octaroll/octaroll.db', new Uint8Array(bytes));
    FS.syncfs(false, done);
  }), bytes);
  assert.equal(error, null, 'the progress was not stored');
  await page.close();
}

// Play pressed by touch, or with the mouse.
async function startRun(page, touch = true) {
  await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
  if (touch) {
    await tap(page, 'PlayButton');
  } else {
    const {x, y} = centre(await box(page, 'PlayButton'));
    await page.mouse.click(x, y);
  }
  return waitForStats(page, s => s.screen === 'In Game UI' && s.runs === 1, 'the run to start');
}

describe('in the browser', () => {
  test('the main menu is drawn: the title and the play control over the tunnel', () =>
    withBrowser(async browser => {
      const page = await open(browser, server.url);
      await waitForStats(page, s => s.screen === 'Main Menu UI' && s.frames > 5, 'the main menu');
      const picture = await shot(page);
      assert.equal(picture.width, 540);
      const corner = picture.at(0, 0);
      const differs = picture.count(([r, g, b]) => r !== corner[0] || g !== corner[1] || b !== corner[2]);
      assert.ok(differs > picture.width * picture.height / 2, `only ${differs} pixels drawn`);
      const title = await box(page, 'TitleText');
      assert.ok(picture.count(white, title) > 500, 'the title is not drawn in white');
      const play = await box(page, 'PlayButton');
      assert.ok(picture.count(white, play) > 200, 'PLAY is not written on its control');
      assert.deepEqual(page.problems, []);
    }));

  test('a tap on Play starts a run: the score rises, and the sound starts with the tap', () =>
    withBrowser(async browser => {
      const page = await open(browser, server.url, {...phone, before: holdSoundBack});
      const menu = await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      assert.equal(menu.score, 0);
      await until(page, () => Module.SDL2.audioContext.state === 'suspended', 'the sound held back');
      // Events the browser does not count as the player's asking (a touch going down, which
      // most phones only count when it lifts) must not keep the first real tap from starting it.
      await page.evaluate(() => {
        for (const type of ['touchstart', 'mousedown', 'keydown'])
          document.getElementById('canvas').dispatchEvent(new Event(type, {bubbles: true}));
      });
      assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
      await startRun(page);
      await until(page, () => Module.SDL2.audioContext.state === 'running', 'the sound to start', 5000);
      const early = await waitForStats(page, s => s.score >= 3, 'a first score');
      const later = await waitForStats(page, s => s.score >= early.score + 5, 'the score to rise');
      assert.ok(later.segmentsPassed > early.segmentsPassed);
      // The score is drawn where the display puts it.
      const picture = await shot(page);
      assert.ok(picture.count(white, await box(page, 'ScoreText')) > 50, 'no score drawn');
    }));

  test('the composed music plays from the bundle once the first tap starts the sound', () =>
    withBrowser(async browser => {
      // A run that goes straight ahead for some 19 s before a threat ends it (and its music):
      // the clock's seed ended some runs within the five seconds this listens for.
      const page = await open(browser, server.url, {
        ...phone, query: '?seed=10', before: async p => { await holdSoundBack(p); await listen(p); },
      });
      await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      // The menu's track is the bundle's, streamed from its file, not a generated tone.
      await until(page, () => JSON.parse(Module.ccall('octaroll_sound', 'string', ['string'], ['BGM'])).streamed,
                  'the menu track from the bundle');
      assert.equal((await sound(page, 'BGM')).clip.toLowerCase(), 'menu');
      assert.equal(await page.evaluate(() => window.heard), 0, 'sound before the first tap');
      await startRun(page);
      await until(page, () => Module.SDL2.audioContext.state === 'running', 'the sound to start', 5000);
      // In the run: a composed track, streamed, and what it gives the mixer is sound, which
      // reaches what the browser plays.
      const tones = ['Run A', 'Run B', 'Run C'];
      let run;
      const start = Date.now();
      for (;;) {
        run = await sound(page, 'BGMGame');
        if (run && run.playing && run.peak > 0.02) break;
        if (Date.now() - start > 10000) throw new Error(`the run's music is silent: ${JSON.stringify(run)}`);
        await new Promise(done => setTimeout(done, 100));
      }
      assert.ok(run.streamed, `the run plays ${run.clip}, not a streamed track`);
      assert.ok(!tones.includes(run.clip), `the run plays the stand-in ${run.clip}`);
      await until(page, () => window.heard > 0.02, 'the music to reach the page\'s output', 5000);
      // Still playing a few seconds on: the ring is kept filled without a thread.
      await new Promise(done => setTimeout(done, 3000));
      const later = await sound(page, 'BGMGame');
      assert.equal((await stats(page)).hits, 0, 'a threat ended the run');
      assert.ok(later.playing && later.peak > 0.02, `the music stopped: ${JSON.stringify(later)}`);
      // (The sound's tries to start before the tap are refused, as a browser would.)
      assert.deepEqual(page.problems.filter(p => !p.includes('not from the player')), []);
    }));

  // Left rolls the player by -45 degrees, right by +45, as in the native build.
  const steering = [
    {title: 'a touch on each half of a phone\'s screen steers that way', device: phone,
     left: page => page.touchscreen.tap(phone.width * 0.2, phone.height * 0.6),
     right: page => page.touchscreen.tap(phone.width * 0.8, phone.height * 0.6)},
    {title: 'the arrow keys steer on a desktop page', device: {width: 540, height: 960},
     left: page => page.keyboard.press('ArrowLeft'),
     right: page => page.keyboard.press('ArrowRight')},
  ];
  for (const {title, device, left, right} of steering)
    test(title, () =>
      withBrowser(async browser => {
        const page = await open(browser, server.url, device);
        const start = await startRun(page, device.touch);
        const roll = async (steer, want, what) => {
          await steer(page);
          const s = await waitForStats(page, s => Math.abs(s.playerRoll - want) < 1, what, 5000);
          return s.playerRoll;
        };
        await roll(left, start.playerRoll - 45, 'the roll to the left');
        await roll(right, start.playerRoll, 'the roll back to the right');
      }));

  test('a link opens its page in a new tab that cannot reach back into the game', () =>
    withBrowser(async browser => {
      const page = await open(browser, server.url);
      await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      const opened = browser.waitForTarget(t => t.url().startsWith('https://book.example.org/'),
                                           {timeout: 10000});
      const {x, y} = centre(await box(page, 'FacebookButton'));
      await page.mouse.click(x, y);
      const target = await opened;
      const session = await browser.target().createCDPSession();
      const {targetInfos} = await session.send('Target.getTargets');
      const info = targetInfos.find(t => t.targetId === target._targetId);
      assert.equal(info.url, 'https://book.example.org/octaroll');
      assert.equal(info.canAccessOpener, false, 'the new tab can reach the game\'s page');
    }));

  test('a hit shows the game-over menu, and a reload keeps the best score and the level', () =>
    withBrowser(async browser => {
      // A player who reached the fourth level on an earlier visit.
      await seedProgress(browser, {Level: 3, PlayCount: 4});
      const page = await open(browser, server.url, phone);
      const kept = await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      assert.equal(kept.currentLevel, 3);
      assert.equal(kept.bestScore, 0);
      const bestBox = await box(page, 'BestScoreText');
      const bestZero = (await shot(page)).crop(bestBox);
      // Going straight ahead, a threat comes soon enough.
      await tap(page, 'PlayButton');
      const over = await waitForStats(page, s => s.screen === 'Game Over Menu', 'a hit', 90000);
      assert.ok(over.hits >= 1 && over.score > 0, JSON.stringify(over));
      await untilDrawn(page, 'RestartButton', white, 100);
      // Back to the menu: the run's score is final, and the best.
      const done = await tapUntil(page, 'GameOverMainMenuButton', s => s.screen === 'Main Menu UI',
                                  'the main menu');
      assert.equal(done.runs, over.runs, 'a second tap started another run');
      assert.equal(done.bestScore, over.score);
      await until(page, () => !Module.octarollSaving() && Module.octarollSaves > 0, 'the save');

      await page.reload();
      await until(page, () => window.Module && Module.firstFrameMs, 'the first frame again');
      const again = await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      assert.equal(again.bestScore, over.score);
      assert.equal(again.currentLevel, 3);
      // The menu says so too: "Best: 0" has become the run's score.
      const best = (await shot(page)).crop(bestBox);
      assert.ok(best.count(white) > 50, 'no best score drawn');
      assert.notDeepEqual(best.rgba, bestZero.rgba, 'the best score drawn is still the old one');
      assert.deepEqual(page.problems, []);
    }));

  test('on a phone with a notch and a home bar the game keeps inside the safe area', () =>
    withBrowser(async browser => {
      const insets = {top: 47, bottom: 34, left: 0, right: 0};
      const page = await open(browser, server.url, {...phone, before: async page => {
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
      }});
      await waitForStats(page, s => s.screen === 'Main Menu UI' && s.frames > 5, 'the main menu');
      const picture = await shot(page);
      const lit = ([r, g, b]) => r + g + b > 30;
      const band = (top, bottom) => picture.count(lit, {left: 0, right: phone.width, top, bottom});
      assert.equal(band(0, insets.top), 0, 'the game draws under the notch');
      assert.equal(band(phone.height - insets.bottom, phone.height), 0, 'the game draws under the home bar');
      // The game's own screen is what is left, and its controls are laid out in it.
      assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]),
                       [phone.width, phone.height - insets.top - insets.bottom]);
      for (const name of ['RateButton', 'PlayButton', 'BestScoreText']) {
        const b = await box(page, name);
        assert.ok(b.top >= insets.top && b.bottom <= phone.height - insets.bottom, `${name} ${JSON.stringify(b)}`);
      }
    }));

  test('the corner button puts the game in fullscreen and takes it out again', () =>
    withBrowser(async browser => {
      const page = await open(browser, server.url, phone);
      await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      await page.tap('#fullscreen');
      await until(page, () => document.fullscreenElement === document.documentElement, 'fullscreen', 5000);
      const before = await stats(page);
      await waitForStats(page, s => s.frames > before.frames + 10, 'the game to go on in fullscreen');
      await page.tap('#fullscreen');
      await until(page, () => document.fullscreenElement === null, 'the page back', 5000);
    }));

  test('a hidden page pauses the run and saves the progress', () =>
    withBrowser(async browser => {
      const page = await open(browser, server.url, phone);
      await startRun(page);
      const saves = await page.evaluate(() => Module.octarollSaves);
      // What a browser does when the player switches tabs or goes to the home screen.
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
        document.dispatchEvent(new Event('visibilitychange'));
      });
      const paused = await waitForStats(page, s => s.screen === 'Game Pause UI', 'the pause menu');
      await untilDrawn(page, 'PausedText', white, 100);
      await new Promise(done => setTimeout(done, 1000));
      const still = await stats(page);
      assert.equal(still.score, paused.score);
      assert.equal(still.gameSeconds, paused.gameSeconds);
      await until(page, n => Module.octarollSaves > n, 'the save of a hidden page', 10000, saves);
    }));

  test('a second page of the game does not start while the first plays', () =>
    withBrowser(async browser => {
      const first = await open(browser, server.url, phone);
      await startRun(first);
      const second = await browser.newPage();
      await second.goto(server.url);
      await until(second, () => /another tab/.test(document.getElementById('status').textContent),
        'the second page to say the game is open elsewhere', 10000);
      assert.equal(await second.evaluate(() => Module.calledRun), undefined);
      // The first lives on (paused: the player went to another page, as switching tabs does).
      await first.bringToFront();
      const before = await stats(first);
      await waitForStats(first, s => s.frames > before.frames + 10, 'the first page to go on');
      // Once it is closed, the next page plays.
      await first.close();
      await second.reload();
      await until(second, () => window.Module && Module.firstFrameMs, 'the page to start', 30000);
    }));

  test('the same seeded script gives the same run in the browser and in the native build', {
    skip: !existsSync(join(repo, 'build', 'dev', 'octaroll')) && 'no native build (build/dev)',
  }, () =>
    withBrowser(async browser => {
      const script = [
        'at 0.5 click PlayButton',
        'at 2.0 press left', 'at 2.1 release left',
        'at 4.0 press right', 'at 4.1 release right',
        'at 6.5 press right', 'at 6.6 release right',
        'at 20 quit',
      ].join('\n');
      const folder = mkdtempSync(join(tmpdir(), 'octaroll-same-run-'));
      let native;
      try {
        writeFileSync(join(folder, 'run.txt'), script);
        const out = execFileSync(join(repo, 'build', 'dev', 'octaroll'),
          ['--headless', '--fresh', '--seed', '7', '--script', join(folder, 'run.txt'), '--stats'],
          {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
        native = JSON.parse(out.trim().split('\n').pop());
      } finally {
        rmSync(folder, {recursive: true, force: true});
      }
      const page = await browser.newPage();
      await page.goto(`${server.url}?headless&seed=7&script=${encodeURIComponent(script)}`);
      const line = await until(page, () => Module.lines.find(l => l.startsWith('{"frames"')),
        'the run\'s figures', 60000);
      const web = JSON.parse(line);
      for (const key of ['frames', 'segmentsPassed', 'score', 'runs', 'hits', 'currentLevel',
                         'playerZ', 'playerRoll'])
        assert.equal(web[key], native[key], `${key}: browser ${web[key]}, native ${native[key]}`);
      // Bit for bit: the player, every segment and every threat. (Should this ever differ while
      // the figures above agree, look first at the maths functions, which the browser build takes
      // from another C library.)
      assert.equal(web.stateHash, native.stateHash);
      assert.ok(native.segmentsPassed > 20, 'the script did not play');
    }));
});
