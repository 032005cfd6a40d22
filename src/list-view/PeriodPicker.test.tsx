import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fireEvent } from '@testing-library/react';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import '../i18n';
import { setMoneyContext } from '../money';
import type { PeriodValue } from './period.ts';
import { EmptyPeriodHint, PeriodPicker } from './PeriodPicker.tsx';

// Sunday 29 March 2026, noon in Paris.
const now = () => new Date('2026-03-29T10:00:00Z');
beforeAll(() => setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' }));

const button = () => screen.getByTestId('period-button');

describe('period picker', () => {
  test('a preset chosen shows its days, closes the panel and is reported', async () => {
    const onChange = vi.fn();
    render(<PeriodPicker now={now} onChange={onChange} />);
    expect(button().textContent).toBe('29 mars');
    await userEvent.click(button());
    await userEvent.click(screen.getByRole('button', { name: 'Cette semaine' }));
    expect(onChange).toHaveBeenLastCalledWith({ from: '2026-03-23', to: '2026-03-29', preset: 'this-week' });
    expect(screen.queryByTestId('period-panel')).toBeNull();
    expect(button().textContent).toBe('23 mars - 29 mars');
  });

  test('a date edited makes a custom range; a half-typed date changes nothing', async () => {
    const onChange = vi.fn();
    render(<PeriodPicker now={now} onChange={onChange} />);
    await userEvent.click(button());
    fireEvent.change(screen.getByTestId('period-from'), { target: { value: '2025-12-20' } });
    expect(onChange).toHaveBeenLastCalledWith({ from: '2025-12-20', to: '2026-03-29', preset: 'custom' });
    expect(button().textContent).toBe('20 déc. 2025 - 29 mars 2026');
    fireEvent.change(screen.getByTestId('period-to'), { target: { value: '' } });
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  test('a scope remembers its period for the next picker of that screen, another scope does not', async () => {
    const first = render(<PeriodPicker now={now} scope="invoices" onChange={() => {}} />);
    await userEvent.click(button());
    await userEvent.click(screen.getByRole('button', { name: 'Le mois dernier' }));
    first.unmount();
    const again = render(<PeriodPicker now={now} scope="invoices" onChange={() => {}} />);
    expect(button().textContent).toBe('1 févr. - 28 févr.');
    again.unmount();
    render(<PeriodPicker now={now} scope="quotes" onChange={() => {}} />);
    expect(button().textContent).toBe('29 mars');
  });

  test('a range given by the list replaces the picker’s; all-time reads as its label', () => {
    const allTime: PeriodValue = { from: '2000-01-01', to: '2026-03-29', preset: 'all-time' };
    render(<PeriodPicker now={now} presets={['today', 'all-time']} value={allTime} onChange={() => {}} />);
    expect(button().textContent).toBe('Tout l’historique');
  });

  test('Escape closes the panel', async () => {
    render(<PeriodPicker now={now} onChange={() => {}} />);
    await userEvent.click(button());
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByTestId('period-panel')).toBeNull();
  });
});

test('the empty-period hint names the period', () => {
  render(<EmptyPeriodHint now={now} period={{ from: '2026-03-29', to: '2026-03-29', preset: 'today' }} />);
  expect(screen.getByTestId('period-hint').textContent).toBe('Période affichée : 29 mars.');
});
