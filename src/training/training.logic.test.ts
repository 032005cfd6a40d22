import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { startLoopbackService, type ArrivedRequest } from '../testing/loopback-service.ts';

const training = await import('./training.logic.ts');
const { storedTraining } = await import('../services/stored-identity.ts');
const { ServiceAnswerError } = await import('../services/remote-call.ts');

let service: Awaited<ReturnType<typeof startLoopbackService>>;
let arrived: ArrivedRequest[] = [];
beforeAll(async () => {
  service = await startLoopbackService((request) => ({
    status: 200,
    body: request.path === 'POST /training/enter' ? { access_token: 'real-2', training_token: 'train-1', session_id: 'ts-1' } : { completed: [] },
  }));
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  sessionStorage.clear();
  service.arrived.length = 0;
  arrived = service.arrived;
  vi.restoreAllMocks();
});

const options = (patch: object = {}) => ({ available: true, enabled: true, owners: [{ id: 'o1', name: 'Camille' }], ...patch });

test.each<[string, ReturnType<typeof options> | undefined, boolean, string | null]>([
  ['options unknown', undefined, false, null],
  ['not available', options({ available: false, enabled: false }), true, 'not_available'],
  ['switched off', options({ enabled: false }), true, 'disabled'],
  ['no right to sell', options(), false, 'no_right'],
  ['allowed', options(), true, null],
])('entry refusal: %s', (_, given, canSell, refusal) => {
  expect(training.trainingRefusal(given, canSell)).toBe(refusal);
});

test('the viewer supervises alone only as the one owner offered', () => {
  expect(training.viewerSupervisesAlone(options(), { id: 'o1', role: 'owner' })).toBe(true);
  expect(training.viewerSupervisesAlone(options(), { id: 'o1', role: 'operator' })).toBe(false);
  expect(training.viewerSupervisesAlone(options({ owners: [{ id: 'o1', name: 'C' }, { id: 'o2', name: 'D' }] }), { id: 'o1', role: 'owner' })).toBe(false);
});

test.each([
  [new Error('TRAINING_SWITCHED_OFF: country'), 'training.refusal_not_available'],
  [new Error('TRAINING_DB_NOT_CONFIGURED'), 'training.error_unavailable_now'],
  [new Error('TRAINING_DISABLED'), 'training.refusal_disabled_operator'],
  [new Error('TRAINING_SUPERVISOR_INVALID'), 'training.error_supervisor'],
  [new Error('PERMISSION_DENIED: can_sell'), 'training.refusal_no_right'],
  [new ServiceAnswerError(403, 'FORBIDDEN', {}), 'training.refusal_no_right'],
  [new Error('TRAINING_STORAGE_DENIED'), 'training.error_generic'],
  [new Error('NETWORK'), 'training.error_generic'],
])('entry error %s shows %s', (error, key) => {
  expect(training.entryErrorKey(error)).toBe(key);
});

describe('entry storage', () => {
  const entry = { supervisor: { id: 'o1', name: 'Camille' }, completed: [], shopLive: true };

  test('writes the token, the shop-live flag, then the record the next load finds', async () => {
    const order: string[] = [];
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      order.push(key);
      setItem.call(this, key, value);
    });
    await training.enterTraining(entry);
    expect(order).toEqual(['jwt', 'tarvo.caisse.training.shop-live', 'tarvo.caisse.training']);
    expect(storedTraining()).toEqual({ token: 'train-1', supervisorName: 'Camille', doneEarlier: [], sessionId: 'ts-1' });
    expect(JSON.parse(arrived[0]!.body)).toEqual({ supervisor_user_id: 'o1' });
  });

  test('a refused write fails the entry and leaves no training record', async () => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === 'tarvo.caisse.training.shop-live') throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    await expect(training.enterTraining(entry)).rejects.toThrow('TRAINING_STORAGE_DENIED');
    expect(sessionStorage.getItem('tarvo.caisse.training')).toBeNull();
  });
});

test.each([
  ['no token', { supervisorName: 'C' }],
  ['an empty token', { token: '', supervisorName: 'C' }],
  ['an unknown exercise done earlier', { token: 't', supervisorName: 'C', doneEarlier: ['made-up'] }],
  ['a session id that is no string', { token: 't', supervisorName: 'C', sessionId: 4 }],
])('a training record with %s counts as no training', (_, record) => {
  sessionStorage.setItem('tarvo.caisse.training', JSON.stringify(record));
  expect(storedTraining()).toBeNull();
});

test('after an end from the service the note is read once and the twin is left with the real token', async () => {
  sessionStorage.setItem('jwt', 'real-1');
  localStorage.setItem('tarvo.caisse.heldTickets.training', '[]');
  sessionStorage.setItem('tarvo.caisse.training.returned', JSON.stringify({ how: 'ended', sessionId: 'ts-9' }));
  expect(training.settleTrainingReturn()).toBe('ended');
  expect(training.settleTrainingReturn()).toBeNull();
  expect(localStorage.getItem('tarvo.caisse.heldTickets.training')).toBeNull();
  await vi.waitFor(() => expect(arrived).toHaveLength(1));
  expect(arrived[0]).toMatchObject({ path: 'POST /training/leave', authorization: 'Bearer real-1', body: '{"session_id":"ts-9"}' });
});
