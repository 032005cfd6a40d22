import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const script = new URL('./test-summary.mjs', import.meta.url).pathname;
const report = (cases: string) => `<?xml version="1.0"?><testsuites><testsuite>${cases}</testsuite></testsuites>`;
const PASS = '<testcase name="a"/>';
const FAIL = '<testcase name="b"><failure message="x"/></testcase>';
const SKIP = '<testcase name="c"><skipped/></testcase>';

describe('closing line of the test run', () => {
  let folder: string;
  afterEach(() => rmSync(folder, { recursive: true, force: true }));

  function summary(reports: Record<string, string>, failedRuns: string[] = []): { line: string; status: number } {
    folder = mkdtempSync(join(tmpdir(), 'reports-'));
    for (const [name, xml] of Object.entries(reports)) writeFileSync(join(folder, name), xml);
    try {
      const out = execFileSync('node', [script, folder, ...failedRuns], { encoding: 'utf8' });
      return { line: out.trim().split('\n').at(-1)!, status: 0 };
    } catch (error) {
      const failed = error as { status: number; stdout: string };
      return { line: failed.stdout.trim().split('\n').at(-1)!, status: failed.status };
    }
  }

  it.each([
    ['every suite passing', { 'native.xml': report(PASS + SKIP), 'vitest.xml': report(PASS) }, [], '2 passed, 0 failed, 1 skipped', 0],
    ['a failing test', { 'vitest.xml': report(PASS + FAIL) }, ['vitest'], '1 passed, 1 failed, 0 skipped', 1],
    ['a run that failed outside its tests', { 'vitest.xml': report(PASS + PASS) }, ['vitest'], '2 passed, 1 failed, 0 skipped', 1],
    ['a run that wrote no report', { 'vitest.xml': report(PASS) }, ['e2e'], '1 passed, 1 failed, 0 skipped', 1],
  ])('%s', (_, reports, failedRuns, line, status) => {
    expect(summary(reports, failedRuns)).toEqual({ line, status });
  });
});
