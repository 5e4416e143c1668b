// Lighthouse's audits of the page with its mobile and desktop presets: 95 or
// more for accessibility, best practices and SEO. The performance score
// rests on timings of a shared machine, so bench/web/lighthouse.mjs reports
// it instead.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { audit } from '../../bench/web/lighthouse.mjs';
import { startServer } from './harness.mjs';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server.stop();
});

for (const preset of ['mobile', 'desktop']) {
  test(`Lighthouse, ${preset}: accessibility, best practices and SEO at 95 or more`, async (t) => {
    const { scores, failing } = await audit(server.url, preset);
    const [performance, ...rest] = scores;
    t.diagnostic(`performance ${performance}, accessibility ${rest[0]}, best practices ${rest[1]}, SEO ${rest[2]}; below 90: ${failing.join('; ')}`);
    assert.ok(rest.every((score) => score >= 95), `scores ${JSON.stringify(scores)}; below 90: ${JSON.stringify(failing)}`);
  });
}
