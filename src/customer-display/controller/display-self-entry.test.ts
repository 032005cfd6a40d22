import { describe, expect, it, vi } from 'vitest';
import { createDisplayAccess } from './display-access';
import { beginDisplaySelfEntry, selfEntriesRunning } from './display-self-entry';
import { fakeDisplayLink } from './fake-display-link';

function displayOnFakeLink() {
  const { link, send, shown } = fakeDisplayLink();
  const access = createDisplayAccess({ setting: 'desktop', inTraining: () => false, createLink: () => link });
  access.use((controller) => {
    controller.setIdentity({ shop: { name: 'Atelier', logoUrl: null }, money: { currency: 'EUR', locale: 'fr', legalCountryCode: 'BE' } });
    controller.show({ type: 'idle' });
  });
  return { access, send, shown };
}

const DRAFT = { firstName: 'Ana', lastName: 'Lopes', email: '', phoneCountry: 'BE', phoneNational: '470', marketingOptIn: false, field: 'phone' };

describe('the customer typing their details on the display', () => {
  it('follows drafts live, holds the display on submit, and ends once when the form closes', () => {
    const { access, send, shown } = displayOnFakeLink();
    const handlers = { onDraft: vi.fn(), onSubmit: vi.fn(), onCancel: vi.fn() };
    const session = beginDisplaySelfEntry(access, 'BE', handlers);
    expect([shown(), selfEntriesRunning()]).toEqual([{ type: 'self-entry', entryId: session.entryId, waiting: false, phoneCountry: 'BE' }, 1]);

    send({ type: 'self-entry-draft', entryId: 'self-entry-other', draft: DRAFT });
    send({ type: 'self-entry-draft', entryId: session.entryId, draft: DRAFT });
    send({ type: 'self-entry-submit', entryId: session.entryId, draft: { ...DRAFT, field: 'email' } });
    expect(handlers.onDraft.mock.calls).toEqual([[DRAFT]]);
    expect(handlers.onSubmit.mock.calls).toEqual([[{ ...DRAFT, field: 'email' }]]);
    expect(shown()).toMatchObject({ type: 'self-entry', waiting: true, draft: { field: 'email' } });

    send({ type: 'self-entry-cancel', entryId: session.entryId });
    expect(handlers.onCancel).toHaveBeenCalledTimes(1);
    session.close();
    session.close();
    expect([shown(), selfEntriesRunning()]).toEqual([{ type: 'idle' }, 0]);
    send({ type: 'self-entry-draft', entryId: session.entryId, draft: DRAFT });
    expect(handlers.onDraft).toHaveBeenCalledTimes(1);
  });
});
