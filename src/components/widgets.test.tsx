import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button, Callout, Dialog, Drawer, NumericInput, pushToast, TextInput, ToastProvider } from '.';
import '../i18n';
import { overlayCount } from './overlay/overlay-stack';
import { currentToasts, dismissToast } from './toast/toast-store';

describe('Button', () => {
  it('calls the handler when soft-disabled, never when disabled', async () => {
    const soft = vi.fn();
    const inert = vi.fn();
    render(
      <>
        <Button softDisabled onClick={soft}>
          Encaisser
        </Button>
        <Button disabled onClick={inert}>
          Annuler
        </Button>
      </>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Encaisser' }));
    await userEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(soft).toHaveBeenCalledTimes(1);
    expect(inert).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Encaisser' })).toHaveProperty('ariaDisabled', 'true');
  });

  it.each([
    ['link', undefined, 'muted'],
    ['ghost', undefined, 'muted'],
    ['icon', undefined, 'ink'],
    ['primary', undefined, 'brand'],
    ['primary', 'negative', 'negative'],
  ] as const)('gives a %s button with tone %s the tone %s', (variant, tone, expected) => {
    render(
      <Button variant={variant} tone={tone}>
        x
      </Button>,
    );
    expect(screen.getByRole('button').className).toContain(`tv-button--tone-${expected}`);
  });

  it.each([
    ['a label', { label: 'Retirer la ligne' }],
    ['an aria-label', { 'aria-label': 'Retirer la ligne' }],
  ])('names a symbol-only button by %s', (_, naming) => {
    render(<Button {...naming}>×</Button>);
    expect(screen.getByRole('button', { name: 'Retirer la ligne' }).textContent).toBe('×');
  });

  it('mutes the buttons inside a callout by default', () => {
    render(<Callout action={<Button>Réessayer</Button>}>Hors ligne</Callout>);
    expect(screen.getByRole('button').className).toContain('tv-button--tone-muted');
  });
});

describe('Callout', () => {
  it.each([
    ['error', 'alert'],
    ['warning', 'status'],
    ['info', 'status'],
  ] as const)('announces a %s callout as %s', (tone, role) => {
    render(<Callout tone={tone}>Texte</Callout>);
    expect(screen.getByRole(role).textContent).toBe('Texte');
  });
});

function StackedOverlays({ dialogDismissible }: { dialogDismissible: boolean }) {
  const [drawer, setDrawer] = useState(false);
  const [dialog, setDialog] = useState(false);
  return (
    <>
      <button onClick={() => setDrawer(true)}>Ouvrir</button>
      <Drawer open={drawer} onClose={() => setDrawer(false)} title="Fiche" showClose>
        <button onClick={() => setDialog(true)}>Supprimer</button>
      </Drawer>
      <Dialog open={dialog} onClose={() => setDialog(false)} title="Confirmer" dismissible={dialogDismissible}>
        <button onClick={() => setDialog(false)}>Oui</button>
      </Dialog>
    </>
  );
}

describe('overlays', () => {
  it('closes only the top overlay on Escape and gives the focus back each time', async () => {
    const { unmount } = render(<StackedOverlays dialogDismissible />);
    const opener = screen.getByRole('button', { name: 'Ouvrir' });
    await userEvent.click(opener);
    const remove = screen.getByRole('button', { name: 'Supprimer' });
    expect(document.activeElement).toBe(remove);
    await userEvent.click(remove);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Oui' }));
    expect(overlayCount()).toBe(2);
    expect(screen.getByRole('dialog', { name: 'Fiche', hidden: true }).parentElement?.hasAttribute('inert')).toBe(true);

    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Confirmer' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Fiche' })).toBeTruthy();
    expect(document.activeElement).toBe(remove);

    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(overlayCount()).toBe(0);
    unmount();
  });

  it('does nothing on Escape when the top dialog is not dismissible', async () => {
    const { unmount } = render(<StackedOverlays dialogDismissible={false} />);
    await userEvent.click(screen.getByRole('button', { name: 'Ouvrir' }));
    await userEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('dialog', { name: 'Confirmer' })).toBeTruthy();
    expect(overlayCount()).toBe(2);
    unmount();
    expect(overlayCount()).toBe(0);
  });

  it('lets a field take its own Escape before the dialog around it', async () => {
    const onEscape = vi.fn();
    const onClose = vi.fn();
    const { unmount } = render(
      <Dialog open onClose={onClose} title="Recherche">
        <TextInput value="" onChange={() => {}} onEscape={onEscape} aria-label="Produit" />
      </Dialog>,
    );
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Produit' }));
    await userEvent.keyboard('{Escape}');
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
    unmount();
  });

  it('closes on the backdrop only when dismissible, and names itself by its title and subtitle', () => {
    const onClose = vi.fn();
    const { rerender, unmount } = render(<Dialog open onClose={onClose} title="Ticket" subtitle="3 articles" dismissible={false} />);
    const dialog = screen.getByRole('dialog', { name: 'Ticket' });
    expect(dialog.getAttribute('aria-describedby')).toBe(screen.getByText('3 articles').id);
    fireEvent.click(dialog.previousElementSibling!);
    expect(onClose).not.toHaveBeenCalled();
    rerender(<Dialog open onClose={onClose} title="Ticket" subtitle="3 articles" />);
    fireEvent.click(screen.getByRole('dialog').previousElementSibling!);
    expect(onClose).toHaveBeenCalledTimes(1);
    unmount();
  });

  it('focuses the close button only when nothing else can take the focus', () => {
    const { unmount } = render(<Dialog open onClose={() => {}} title="Info" showClose />);
    expect(document.activeElement?.getAttribute('data-overlay-close')).toBe('');
    unmount();
  });
});

describe('toasts', () => {
  afterEach(() => {
    for (const toast of currentToasts()) dismissToast(toast.id);
    vi.useRealTimers();
  });

  it('keeps the last three, each for 4 s from its own push', () => {
    vi.useFakeTimers();
    render(<ToastProvider>{null}</ToastProvider>);
    const messages = () => screen.queryAllByRole('status').map((toast) => toast.textContent);
    act(() => {
      pushToast({ message: 'un' });
      vi.advanceTimersByTime(1000);
      pushToast({ message: 'deux' });
      pushToast({ message: 'trois' });
      pushToast({ message: 'quatre' });
    });
    expect(messages()).toEqual(['quatre', 'trois', 'deux']);
    act(() => vi.advanceTimersByTime(3999));
    expect(messages()).toEqual(['quatre', 'trois', 'deux']);
    act(() => vi.advanceTimersByTime(1));
    expect(messages()).toEqual([]);
  });

  it('closes the toast before running its action', async () => {
    render(<ToastProvider>{null}</ToastProvider>);
    let shownWhenRun: number | null = null;
    act(() => {
      pushToast({ message: 'Article retiré', action: { label: 'Annuler', onPress: () => (shownWhenRun = screen.queryAllByRole('status').length) } });
    });
    await userEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(shownWhenRun).toBe(1);
    expect(screen.queryAllByRole('status')).toHaveLength(0);
  });
});

describe('NumericInput', () => {
  function Controlled(props: Omit<Parameters<typeof NumericInput>[0], 'value' | 'onChange'>) {
    const [value, setValue] = useState('');
    return <NumericInput {...props} value={value} onChange={setValue} aria-label="Quantité" />;
  }

  it('types through its rules and steps with the arrow keys', async () => {
    render(<Controlled decimals={2} min={0} max={20} step={5} steppers />);
    const input = screen.getByRole('textbox', { name: 'Quantité' });
    await userEvent.type(input, '12,345');
    expect(input).toHaveProperty('value', '12,34');
    await userEvent.keyboard('{ArrowUp}');
    expect(input).toHaveProperty('value', '17,34');
    await userEvent.keyboard('{ArrowUp}');
    expect(input).toHaveProperty('value', '20');
    expect(screen.getByRole('button', { name: 'Augmenter' })).toHaveProperty('disabled', true);
    await userEvent.click(screen.getByRole('button', { name: 'Diminuer' }));
    expect(input).toHaveProperty('value', '15');
  });
});
