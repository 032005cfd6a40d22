import type { HelpAskAnswer } from '@tarvo/caisse-core';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ServiceAnswerError } from '../services/remote-call.ts';
import { createAskFlow, questionOf } from './ask-flow.ts';

const answered = (askId: string, ref = 'vendre/remise'): HelpAskAnswer => ({ ask_id: askId, outcome: 'answered', ref, title: 'Remise', short_answer: '…', alternatives: [] });
const handedOff = (askId: string): HelpAskAnswer => ({ ask_id: askId, outcome: 'handed_off', reason: 'no_match' });

/** A flow over a service whose answers the test hands out when it likes. */
function setUp(online = true) {
  const pending: { question: string; resolve(answer: HelpAskAnswer): void; reject(error: unknown): void }[] = [];
  const reports: string[] = [];
  const flow = createAskFlow({
    ask: (question) => new Promise((resolve, reject) => pending.push({ question, resolve, reject })),
    report: (askId, outcome) => reports.push(`${askId}:${outcome}`),
    isOnline: () => online,
  });
  return { flow, pending, reports };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('what is asked', () => {
  test.for<[string, string, boolean]>([
    ['"ok" is too short', 'ok', false],
    ['blanks around a short word do not count', '   ok   ', false],
    ['three characters are enough', 'ouv', true],
  ])('%s', ([, text, sent]) => {
    const { flow, pending } = setUp();
    flow.ask(text);
    expect(pending.length).toBe(sent ? 1 : 0);
    expect(flow.state().kind).toBe(sent ? 'waiting' : 'idle');
  });

  test('the question is trimmed and cut to 300 characters, an emoji counting as one', () => {
    expect(questionOf(`  ${'é'.repeat(299)}🚲🚲  `)).toBe(`${'é'.repeat(299)}🚲`);
  });

  test('offline, nothing is sent', () => {
    const { flow, pending } = setUp(false);
    flow.ask('remise');
    expect([pending.length, flow.state().kind]).toEqual([0, 'idle']);
  });

  test('one question at a time, and the same answered question once', async () => {
    const { flow, pending } = setUp();
    flow.ask('remise');
    flow.ask('clôture');
    expect(pending.map((call) => call.question)).toEqual(['remise']);
    pending[0]!.resolve(answered('a1'));
    await vi.advanceTimersByTimeAsync(0);
    flow.ask('  remise ');
    expect(pending).toHaveLength(1);
    flow.ask('clôture');
    expect(pending.map((call) => call.question)).toEqual(['remise', 'clôture']);
  });
});

describe('waiting for the answer', () => {
  test('no answer within 10 s: timed out, and an answer at 11 s leaves it so', async () => {
    const { flow, pending, reports } = setUp();
    flow.ask('remise');
    await vi.advanceTimersByTimeAsync(9_999);
    expect(flow.state().kind).toBe('waiting');
    await vi.advanceTimersByTimeAsync(1);
    expect(flow.state()).toEqual({ kind: 'timed_out', question: 'remise' });
    await vi.advanceTimersByTimeAsync(1_000);
    pending[0]!.resolve(answered('late'));
    await vi.advanceTimersByTimeAsync(0);
    expect(flow.state().kind).toBe('timed_out');
    // The late answer is nobody's: closing reports nothing for it.
    flow.close();
    expect(reports).toEqual([]);
    // Asked again after a time-out, the question goes out again.
    flow.ask('remise');
    expect(pending).toHaveLength(2);
  });

  test.for<[string, unknown, boolean]>([
    ['rate-limited', new ServiceAnswerError(429, 'HELP_ASK_RATE_LIMITED', {}), true],
    ['any other failure', new ServiceAnswerError(500, 'INTERNAL', {}), false],
  ])('a failure: %s', async ([, error, rateLimited]) => {
    const { flow, pending } = setUp();
    flow.ask('remise');
    pending[0]!.reject(error);
    await vi.advanceTimersByTimeAsync(0);
    expect(flow.state()).toEqual({ kind: 'failed', question: 'remise', rateLimited });
  });

  test('editing while waiting returns to idle and the answer that comes is ignored', async () => {
    const { flow, pending, reports } = setUp();
    flow.ask('remise');
    flow.edit('remise en');
    pending[0]!.resolve(answered('a1'));
    await vi.advanceTimersByTimeAsync(0);
    expect(flow.state().kind).toBe('idle');
    expect(reports).toEqual([]);
  });
});

describe('outcomes, once each per answer', () => {
  async function answeredFlow(answer: HelpAskAnswer = answered('a1')) {
    const setup = setUp();
    setup.flow.ask('remise');
    setup.pending[0]!.resolve(answer);
    await vi.advanceTimersByTimeAsync(0);
    return setup;
  }

  test('opening the suggested article, then closing: opened only, never dismissed as well', async () => {
    const { flow, reports } = await answeredFlow();
    flow.opened('vendre/remise');
    flow.opened('vendre/remise');
    flow.close();
    expect(reports).toEqual(['a1:opened']);
  });

  test('another article is no outcome; closing then dismisses the answer', async () => {
    const { flow, reports } = await answeredFlow();
    flow.opened('caisse/cloture');
    flow.close();
    expect(reports).toEqual(['a1:dismissed']);
  });

  test('after a hand-off, any article opened counts, and writing to the staff too', async () => {
    const { flow, reports } = await answeredFlow(handedOff('h1'));
    flow.opened('caisse/cloture');
    flow.chat();
    flow.chat();
    flow.edit('autre chose');
    expect(reports).toEqual(['h1:opened', 'h1:chat']);
  });

  test('editing to another text dismisses the answer and returns to idle; the same text changes nothing', async () => {
    const { flow, reports } = await answeredFlow();
    flow.edit(' remise  ');
    expect(flow.state().kind).toBe('answered');
    flow.edit('remise sur');
    expect([flow.state().kind, reports]).toEqual(['idle', ['a1:dismissed']]);
  });

  test('a new question dismisses the previous answer first', async () => {
    const { flow, reports, pending } = await answeredFlow();
    flow.ask('clôture');
    expect(reports).toEqual(['a1:dismissed']);
    expect(pending).toHaveLength(2);
  });
});
