/** Median nanoseconds per call over five repetitions of enough calls to last about 200 ms. */
export function measure(run: () => unknown): number {
  let calls = 1;
  for (;;) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < calls; i++) run();
    if (Number(process.hrtime.bigint() - start) > 50e6) break;
    calls *= 2;
  }
  calls *= 4;
  const samples: number[] = [];
  for (let repetition = 0; repetition < 5; repetition++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < calls; i++) run();
    samples.push(Number(process.hrtime.bigint() - start) / calls);
  }
  return samples.sort((a, b) => a - b)[2]!;
}
