import { afterEach, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { reportedOutcomes } from './routes.ts';

let standin: RunningStandin;
afterEach(() => standin.close());

async function call(path: string, token: string | undefined, init: RequestInit = {}) {
  const response = await standin.request(path, { token, ...init });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? (JSON.parse(text) as Record<string, unknown>) : null };
}
const ask = (token: string, question: unknown) => call('/help/ask', token, { method: 'POST', body: JSON.stringify({ question }) });
const codeOf = (answer: { body: Record<string, unknown> | null }) => String(answer.body?.message).split(':')[0];

describe('the help index and its articles', () => {
  test('the index carries its version as ETag; the same version asked again answers 304 without a body', async () => {
    standin = await startStandin();
    const token = standin.token();
    const first = await call('/help/index', token);
    expect(first.status).toBe(200);
    const version = first.body!.version as string;
    expect(first.headers.get('etag')).toBe(`"${version}"`);
    expect((first.body!.entries as unknown[]).length).toBeGreaterThanOrEqual(5);

    const again = await call('/help/index', token, { headers: { 'If-None-Match': `"${version}"` } });
    expect([again.status, again.body]).toEqual([304, null]);
    // An older version (or one without quotes) gets the index again.
    expect((await call('/help/index', token, { headers: { 'If-None-Match': version } })).status).toBe(200);
    expect((await call('/help/index', undefined)).status).toBe(401);
  });

  test('articles come in the language asked for, else the account language, English for the languages without their own, under a reference sent encoded', async () => {
    standin = await startStandin();
    const owner = standin.token();
    const french = await call(`/help/articles/${encodeURIComponent('vendre/premiere-vente')}`, owner);
    expect(french.body).toMatchObject({ ref: 'vendre/premiere-vente', title: 'Faire une première vente', see_also: expect.any(Array) });

    standin.db.prepare("UPDATE users SET locale = 'de' WHERE id = ?").run(standin.shop.ownerId);
    const german = await call(`/help/articles/${encodeURIComponent('vendre/premiere-vente')}`, owner);
    expect(german.body).toMatchObject({ ref: 'vendre/premiere-vente', title: 'Making a first sale' });
    // A new language is a new index version.
    const index = await call('/help/index', owner, { headers: { 'If-None-Match': `"${(await call('/help/index', owner)).body!.version as string}"` } });
    expect(index.status).toBe(304);

    const asked = await call(`/help/articles/${encodeURIComponent('vendre/premiere-vente')}`, owner, { headers: { 'Accept-Language': 'fr' } });
    expect(asked.body).toMatchObject({ title: 'Faire une première vente' });

    const missing = await call('/help/articles/nowhere', owner);
    expect([missing.status, codeOf(missing)]).toEqual([404, 'HELP_ARTICLE_NOT_FOUND']);
  });
});

describe('asking a question', () => {
  test.for<[string, string, Record<string, unknown>]>([
    ['a question naming keywords is answered, with alternatives', 'Comment faire une remise ?', { outcome: 'answered', ref: 'vendre/remise', alternatives: [expect.objectContaining({ ref: 'vendre/premiere-vente' })] }],
    ['keywords match whatever the accents and case', 'CLOTURE du soir', { outcome: 'answered', ref: 'caisse/cloture' }],
    ['no keyword: handed off to the support staff', 'Ma tablette fait un bruit bizarre', { outcome: 'handed_off', reason: 'no_match' }],
  ])('%s', async ([, question, expected]) => {
    standin = await startStandin();
    const answer = await ask(standin.token(), question);
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ ask_id: expect.any(String), ...expected });
    expect(((answer.body!.alternatives as unknown[] | undefined) ?? []).length).toBeLessThanOrEqual(2);
  });

  test.for<[string, unknown, string]>([
    ['too short once trimmed', '  ok  ', 'HELP_QUESTION_TOO_SHORT'],
    ['longer than 300 characters', 'a'.repeat(301), 'HELP_QUESTION_TOO_LONG'],
    ['not a text', 42, 'HELP_QUESTION_INVALID'],
  ])('refuses a question %s', async ([, question, code]) => {
    standin = await startStandin();
    const answer = await ask(standin.token(), question);
    expect([answer.status, codeOf(answer)]).toEqual([400, code]);
  });

  test('each user has an hourly limit of questions; 429 beyond it, while another user may still ask', async () => {
    standin = await startStandin({ settings: { helpAskLimitPerHour: 2 } });
    const owner = standin.token();
    expect((await ask(owner, 'remise')).status).toBe(200);
    expect((await ask(owner, 'clôture')).status).toBe(200);
    const refused = await ask(owner, 'ouverture');
    expect([refused.status, codeOf(refused)]).toEqual([429, 'HELP_ASK_RATE_LIMITED']);
    expect((await ask(standin.token({ sub: standin.addUser('operator') }), 'ouverture')).status).toBe(200);
  });

  test('outcomes are stored once each, and only for the user who asked', async () => {
    standin = await startStandin();
    const owner = standin.token();
    const askId = (await ask(owner, 'remise')).body!.ask_id as string;
    const report = (token: string, outcome: unknown) => call(`/help/ask/${askId}/outcome`, token, { method: 'POST', body: JSON.stringify({ outcome }) });
    expect((await report(owner, 'opened')).status).toBe(204);
    expect((await report(owner, 'opened')).status).toBe(204);
    expect((await report(owner, 'chat')).status).toBe(204);
    expect(reportedOutcomes(standin.db, standin.shop.establishmentId, askId)).toEqual(['opened', 'chat']);

    const invalid = await report(owner, 'liked');
    expect([invalid.status, codeOf(invalid)]).toEqual([400, 'HELP_OUTCOME_INVALID']);
    const stranger = await report(standin.token({ sub: standin.addUser('operator') }), 'dismissed');
    expect([stranger.status, codeOf(stranger)]).toEqual([404, 'HELP_ASK_NOT_FOUND']);
    expect(reportedOutcomes(standin.db, standin.shop.establishmentId, askId)).toEqual(['opened', 'chat']);
  });
});

describe('the support messenger settings', () => {
  test('off by default, for signed-in users and visitors alike', async () => {
    standin = await startStandin();
    expect((await call('/support/messenger', standin.token(), { method: 'POST' })).body).toMatchObject({ enabled: false });
    expect((await call('/support/messenger-public', undefined)).body).toMatchObject({ enabled: false });
    expect((await call('/support/messenger', undefined, { method: 'POST' })).status).toBe(401);
  });

  test('switched on for the scripted messenger: the user, the company, the role and an identity that is no session token', async () => {
    standin = await startStandin({ settings: { messenger: 'scripted' } });
    const operatorId = standin.addUser('operator');
    const config = await call('/support/messenger', standin.token({ sub: operatorId }), { method: 'POST' });
    expect(config.body).toMatchObject({ enabled: true, app_id: 'scripted', region: 'eu', user_id: operatorId, name: 'Test operator', company: 'Test SAS', caisse_role: 'operator' });
    const identity = config.body!.user_jwt as string;
    expect(identity.split('.')).toHaveLength(3);
    expect((await call('/users/me', identity)).status).toBe(401);
    expect((await call('/support/messenger-public', undefined)).body).toEqual({ enabled: true, app_id: 'scripted', region: 'eu' });
  });
});
