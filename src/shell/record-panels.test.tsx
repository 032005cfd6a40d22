import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useEffect } from 'react';
import { createRecentPages, currentRecentPagesKey } from '../navigation/recent-pages.ts';
import type { RecordRef } from '../navigation/records.ts';
import { screenRegistry, type AccessContext } from '../navigation/registry.ts';
import { NavigationProvider, useNavigation, type Navigation } from './navigation-state';
import { RecordDock, RecordPanelsProvider, useRecordPanels, type RecordPanelBodyProps, type RecordPanels } from './record-panels';

const access: AccessContext = {
  viewer: { role: 'owner', permissions: {} }, training: false, tarvoLinked: false, tradeInsOffered: false,
  built: new Set(screenRegistry.map((entry) => entry.id)),
};

let dirty = false;
function Body({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const { guard } = useNavigation();
  useEffect(() => guard.register({ read: () => dirty }), [guard]);
  return (
    <div data-testid={`body-${id}`}>
      <button onClick={() => setLabel(`Name ${id}`, 'term')}>loaded</button>
      <button onClick={unavailable}>gone</button>
    </div>
  );
}

let panels: RecordPanels;
let navigation: Navigation;
function Probe({ docked }: { docked: boolean }) {
  panels = useRecordPanels();
  navigation = useNavigation();
  return docked ? <RecordDock /> : null;
}

function mount(hash: string, docked = false) {
  window.history.replaceState(null, '', hash);
  return render(
    <NavigationProvider access={access}>
      <RecordPanelsProvider bodies={{ customer: Body, quote: Body }}>
        <Probe docked={docked} />
      </RecordPanelsProvider>
    </NavigationProvider>,
  );
}

const customer = (id: string): RecordRef => ({ kind: 'customer', id });
const quote = (id: string): RecordRef => ({ kind: 'quote', id });
const open = (ref: RecordRef) => act(() => panels.open(ref));
const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const crumbs = () => screen.queryAllByTestId(/^record-crumb-/).map((crumb) => crumb.dataset.testid);

// A session token whose claims name the shop and the person, for the recent pages.
const token = (claims: object) => `x.${btoa(JSON.stringify(claims)).replace(/=+$/, '')}.y`;

beforeEach(() => {
  dirty = false;
  window.localStorage.clear();
  window.sessionStorage.setItem('jwt', token({ sub: 'u1', establishmentId: 'e1' }));
});

describe('record panels', () => {
  it('stack in the address, the top one shown with the trail; a crumb cuts back to it', () => {
    mount('#/journal');
    open(customer('c1'));
    open(quote('q1'));
    expect(window.location.hash).toBe('#/journal?s=customer:c1,quote:q1');
    expect(screen.getByTestId('body-q1')).toBeTruthy();
    expect(screen.queryByTestId('body-c1')).toBeNull();
    expect(crumbs()).toEqual(['record-crumb-customer:c1']);

    fireEvent.click(screen.getByTestId('record-crumb-customer:c1'));
    expect(window.location.hash).toBe('#/journal?s=customer:c1');
    expect(screen.getByTestId('body-c1')).toBeTruthy();
  });

  it('arrives with the stack of its address, leaving out kinds without a body, and loses it on the way elsewhere', () => {
    mount('#/journal?s=customer:c1,sale:s1,quote:q2');
    expect(screen.getByTestId('body-q2')).toBeTruthy();
    expect(crumbs()).toEqual(['record-crumb-customer:c1']);
    act(() => navigation.navigate({ screen: 'clotures' }));
    expect(window.location.hash).toBe('#/closures');
    expect(screen.queryByTestId('record-panel')).toBeNull();
  });

  it('a loaded record names its crumb and is noted in the recent pages', () => {
    mount('#/journal');
    open(customer('c1'));
    press('loaded');
    open(quote('q1'));
    expect(screen.getByTestId('record-crumb-customer:c1').textContent).toContain('Name c1');
    const recent = createRecentPages(window.localStorage).read(currentRecentPagesKey());
    expect(recent.map(({ hash, title, term }) => ({ hash, title, term }))).toEqual([{ hash: '#/customers/c1', title: 'Name c1', term: 'term' }]);
  });

  it('closing asks the leave guard when the panel holds unsaved edits', () => {
    mount('#/journal');
    open(customer('c1'));
    dirty = true;
    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(navigation.guard.snapshot().pending).not.toBeNull();
    expect(window.location.hash).toBe('#/journal?s=customer:c1');
    act(() => navigation.guard.confirm());
    expect(window.location.hash).toBe('#/journal');
  });

  it("over a record shown in full, the route's record is the base: opening it adds nothing, closing leaves it", () => {
    mount('#/customers/c1');
    open(customer('c1'));
    expect(screen.queryByTestId('record-panel')).toBeNull();
    open(quote('q1'));
    expect(window.location.hash).toBe('#/customers/c1?s=quote:q1');
    expect(crumbs()).toEqual(['record-crumb-customer:c1']);
    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(window.location.hash).toBe('#/customers');
  });

  it('a record gone collapses out of the stack; open full goes to its own screen', () => {
    mount('#/journal', true);
    open(customer('c1'));
    open(quote('q1'));
    expect(screen.getByTestId('record-panel').tagName).toBe('ASIDE'); // docked where the screen offers it
    press('gone');
    expect(window.location.hash).toBe('#/journal?s=customer:c1');
    fireEvent.click(screen.getByTestId('record-open-full'));
    expect(window.location.hash).toBe('#/customers/c1');
  });

  it('on the till the stack stays out of the address', () => {
    mount('#/till');
    open(customer('c1'));
    expect(screen.getByTestId('body-c1')).toBeTruthy();
    expect(window.location.hash).toBe('#/till');
  });
});
