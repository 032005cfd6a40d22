// Sums the JUnit reports of every suite into the one closing line: "N passed, N failed, N skipped".
// The names after the folder are runs that exited non-zero; one whose report holds no failing test
// (it crashed, or caught an error outside any test) counts as one failure, so the line never
// reads "0 failed" for a run that failed.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const [folder, ...failedRuns] = process.argv.slice(2);
let passed = 0;
let failed = 0;
let skipped = 0;
let reports = 0;

function failingTests(xml) {
  let count = 0;
  for (const match of xml.matchAll(/<testcase\b[^>]*?(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = match[1] ?? '';
    if (/<(failure|error)\b/.test(body)) count += 1;
    else if (/<skipped\b/.test(body)) skipped += 1;
    else passed += 1;
  }
  return count;
}

const failuresByReport = new Map();
for (const name of readdirSync(folder).filter((file) => file.endsWith('.xml')).sort()) {
  reports += 1;
  const count = failingTests(readFileSync(join(folder, name), 'utf8'));
  failuresByReport.set(name, count);
  failed += count;
}
for (const run of failedRuns) {
  const report = `${run}.xml`;
  if (!existsSync(join(folder, report)) || failuresByReport.get(report) === 0) {
    console.log(`the ${run} run failed outside its tests`);
    failed += 1;
  }
}

if (reports === 0) {
  console.log('no test report was written');
  console.log('0 passed, 1 failed');
  process.exit(1);
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 ? 1 : 0);
