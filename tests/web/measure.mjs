// measure: the bundle's figures in Debian's chromium, and the phone picture for the README.
//
//   node measure.mjs                 first frame (five fresh loads) and the bundle's size
//   node measure.mjs --shot FILE     a 390x844 phone page, two seconds into a run, as a PNG
//
// Not a test: nothing is asserted; scripts/web --measure and --screenshot run it.
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {box, centre, launch, open, serve, site, waitForStats} from './browser.mjs';

const server = await serve();
try {
  const shotAt = process.argv.indexOf('--shot');
  if (shotAt > 0) {
    const file = process.argv[shotAt + 1];
    const b = await launch();
    try {
      const page = await open(b.browser, server.url, {width: 390, height: 844, touch: true, query: '?seed=5'});
      await waitForStats(page, s => s.screen === 'Main Menu UI', 'the main menu');
      const {x, y} = centre(await box(page, 'PlayButton'));
      await page.touchscreen.tap(x, y);
      await waitForStats(page, s => s.screen === 'In Game UI' && s.gameSeconds > 2.5, 'the run');
      writeFileSync(file, await page.screenshot({type: 'png'}));
      console.log(`measure: ${file}`);
    } finally {
      await b.close();
    }
  } else {
    const times = [];
    for (let i = 0; i < 5; i++) {
      const b = await launch();
      try {
        const page = await open(b.browser, server.url, {width: 390, height: 844, touch: true});
        times.push(await page.evaluate(() => Module.firstFrameMs));
      } finally {
        await b.close();
      }
    }
    times.sort((a, b) => a - b);
    let bytes = 0, gzipped = 0;
    const files = [];
    for (const name of readdirSync(site)) {
      const data = readFileSync(join(site, name));
      const packed = gzipSync(data, {level: 9}).length;
      bytes += statSync(join(site, name)).size;
      gzipped += packed;
      files.push(`${name} ${(data.length / 1024).toFixed(0)} kB (${(packed / 1024).toFixed(0)} kB gzip)`);
    }
    console.log(`measure: first frame after ${times.map(t => t.toFixed(0)).join(', ')} ms ` +
                `(median ${times[2].toFixed(0)} ms) from the page's start`);
    console.log(`measure: bundle ${(bytes / 1048576).toFixed(2)} MB, ` +
                `${(gzipped / 1048576).toFixed(2)} MB gzip: ${files.join('; ')}`);
  }
} finally {
  server.close();
}
