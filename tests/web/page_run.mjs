// The frame of one page test: a fresh player page (page_driver.mjs) for the
// test's body, the checks every page test ends with, and the exit code.
import { openPlayer } from './page_driver.mjs';

// Runs `body(page)` on a player page of the web build `build`, then checks
// that the page threw nothing; an exception of the body fails "the test ran".
// The page is closed whatever happens; the process exits 0 when every check
// of `check` passed, else 1.
export async function runPageTest(build, check, body, options) {
  let page;
  try {
    page = await openPlayer(build, options);
    await body(page);
    check('no exception in the page', page.errors.length === 0, page.errors.join('; '));
  } catch (e) {
    check('the test ran', false, String(e && e.stack || e));
  } finally {
    if (page) await page.close();
  }
  process.exit(check.report() ? 0 : 1);
}
