// Lighthouse's four scores of the page (performance, accessibility, best
// practices, SEO) with its mobile and desktop presets, the page served by
// tools/serve.mjs from build-web/page, in Debian's chromium; and every audit
// that did not pass, with its score.
//
//   node bench/web/lighthouse.mjs      (after tools/web-check.sh: npm ci in tests/web)

import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAGE_DIR, launchBrowser, startServer } from '../../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Lighthouse is one of the page tests' packages.
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const { default: lighthouse } = await import(require.resolve('lighthouse'));
const { default: desktopConfig } = await import(path.join(path.dirname(require.resolve('lighthouse')), 'config/desktop-config.js'));

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

export async function audit(url, preset) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const result = await lighthouse(url, { output: 'json', logLevel: 'error', onlyCategories: CATEGORIES }, preset === 'desktop' ? desktopConfig : undefined, page);
    const { categories, audits } = result.lhr;
    const failing = [];
    for (const category of CATEGORIES)
      for (const { id, weight } of categories[category].auditRefs) {
        const { score, scoreDisplayMode, displayValue } = audits[id];
        if (weight > 0 && score !== null && score < 0.9 && scoreDisplayMode !== 'informative') failing.push(`${category}/${id} ${score}${displayValue ? ' (' + displayValue + ')' : ''}`);
      }
    return { scores: CATEGORIES.map((category) => Math.round(categories[category].score * 100)), failing };
  } finally {
    await browser.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const server = await startServer(PAGE_DIR);
  try {
    for (const preset of ['mobile', 'desktop']) {
      const { scores, failing } = await audit(server.url, preset);
      console.log(`${preset.padEnd(8)} ${CATEGORIES.map((category, i) => `${category} ${scores[i]}`).join(', ')}`);
      for (const line of failing) console.log(`         below 90: ${line}`);
    }
  } finally {
    await server.stop();
  }
}
