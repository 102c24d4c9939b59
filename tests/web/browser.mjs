// browser: what the browser tests stand on: the bundle served on 127.0.0.1, Debian's chromium
// (headless, software WebGL 2) driven through puppeteer-core, and the game read from the page.
//
// The bundle is build/web/site (OCTAROLL_WEB_SITE elsewhere); chromium is OCTAROLL_CHROMIUM, or
// chromium on the PATH. Each browser gets a profile folder of its own (its storage: a fresh
// player), removed when it closes. chromium's sandbox is kept, except for root, whom it refuses.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

import {readPng} from './png.mjs';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = resolve(process.env.OCTAROLL_WEB_SITE || join(repo, 'build', 'web', 'site'));

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the bundle's files, and nothing outside its folder.
export async function serve() {
  if (!existsSync(join(site, 'octaroll.wasm')))
    throw new Error(`no bundle in ${site}: build it with scripts/web --build-only`);
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (!file.startsWith(site + '/') || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  await new Promise(done => server.listen(0, '127.0.0.1', done));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

function findChromium() {
  if (process.env.OCTAROLL_CHROMIUM) return process.env.OCTAROLL_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on the PATH (scripts/setup web installs it; or set OCTAROLL_CHROMIUM)');
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'octaroll-browser-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Polls fn in the page until it gives something truthy, which is returned.
export async function until(page, fn, what, timeout = 30000, arg = undefined) {
  try {
    const handle = await page.waitForFunction(fn, {timeout, polling: 50}, arg);
    return await handle.jsonValue();
  } catch (e) {
    throw new Error(`waited ${timeout / 1000} s for ${what}: ${e.message}`);
  }
}

// A page of the game: a phone (touch, mobile) or a desktop window, loaded until the first frame.
export async function open(browser, url,
                           {width = 540, height = 960, touch = false, query = '', before} = {}) {
  const page = await browser.newPage();
  if (before) await before(page);
  const problems = [];
  page.on('pageerror', e => problems.push(e.message));
  page.on('console', m => {
    if (m.type() === 'error') problems.push(m.text());
  });
  page.problems = problems;
  await page.setViewport({width, height, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch});
  await page.goto(url + query);
  await until(page, () => window.Module && Module.firstFrameMs, 'the first frame');
  return page;
}

export async function stats(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('octaroll_stats', 'string')));
}

export async function waitForStats(page, test, what, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const s = await stats(page);
    if (test(s)) return s;
    if (Date.now() - start > timeout)
      throw new Error(`waited ${timeout / 1000} s for ${what}; the game says ${JSON.stringify(s)}`);
    await new Promise(done => setTimeout(done, 50));
  }
}

// Where the named element is drawn, in the page's pixels; null when it is not.
export async function box(page, name) {
  return page.evaluate(name => {
    const b = JSON.parse(Module.ccall('octaroll_box', 'string', ['string'], [name]));
    if (!b) return null;
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    const sx = r.width / canvas.width, sy = r.height / canvas.height;
    return {left: r.left + b.left * sx, top: r.top + b.top * sy,
            right: r.left + b.right * sx, bottom: r.top + b.bottom * sy};
  }, name);
}

export function centre(b) {
  return {x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2};
}

export async function shot(page) {
  return readPng(Buffer.from(await page.screenshot({type: 'png'})));
}

// Takes frames until the named element shows at least `least` pixels passing test (menus fade
// in); returns the last frame. Fails naming what was drawn.
export async function untilDrawn(page, name, test, least, timeout = 10000) {
  const start = Date.now();
  for (;;) {
    const where = await box(page, name);
    const picture = await shot(page);
    const n = where ? picture.count(test, where) : 0;
    if (n >= least) return picture;
    if (Date.now() - start > timeout)
      throw new Error(`${name} showed ${n} of the ${least} pixels looked for after ${timeout / 1000} s` +
                      (where ? '' : ' (it is not on screen)'));
    await new Promise(done => setTimeout(done, 100));
  }
}

// What the page hands the browser to play: every buffer SDL's audio fills is looked at once it
// is filled, and window.heard keeps the largest magnitude of the left channel so far.
export async function listen(page) {
  await page.evaluateOnNewDocument(() => {
    window.heard = 0;
    const slot = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
    Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
      get() { return slot.get.call(this); },
      set(fill) {
        slot.set.call(this, e => {
          fill(e);
          for (const s of e.outputBuffer.getChannelData(0)) window.heard = Math.max(window.heard, Math.abs(s));
        });
      },
    });
  });
}

// What the named object's sound player plays and gave the mixer lately (Page.h): clip,
// streamed, playing, peak; null when there is no such player.
export async function sound(page, name) {
  return page.evaluate(name => JSON.parse(Module.ccall('octaroll_sound', 'string', ['string'], [name])), name);
}

// Makes the page's sound wait for the player, as a browser does: every AudioContext starts
// suspended, and resume() works only while the browser handles a touch's lift, a click, a mouse
// button or a key from the player (the events browsers count as the player's asking). Headless
// chromium driven from here would let sound run at once: every evaluate counts as a gesture.
export async function holdSoundBack(page) {
  await page.evaluateOnNewDocument(() => {
    let asking = false;
    for (const type of ['touchend', 'click', 'mousedown', 'pointerup', 'keydown'])
      window.addEventListener(type, e => {
        if (!e.isTrusted) return;
        asking = true;
        setTimeout(() => { asking = false; });
      }, true);
    const Real = window.AudioContext;
    const resume = Real.prototype.resume;
    Real.prototype.resume = function () {
      if (!asking) return Promise.reject(new DOMException('not from the player', 'NotAllowedError'));
      return resume.call(this);
    };
    window.AudioContext = function (...args) {
      const context = new Real(...args);
      context.suspend();
      return context;
    };
    window.AudioContext.prototype = Real.prototype;
  });
}

