import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Button, type ButtonProps } from '../components';
import { useCloseOutside } from './use-close-outside.ts';
import './popover.css';

export interface PopoverProps {
  /** The button that opens and closes the panel. */
  button: Omit<ButtonProps, 'onClick' | 'expanded' | 'ref'>;
  kind: 'menu' | 'dialog';
  /** The panel's accessible name. */
  label: string;
  /** Which edge of the button the panel lines up with. */
  align?: 'start' | 'end';
  testId?: string;
  children(close: () => void): ReactNode;
}

const GAP = 4;

/** Up and Down go through a menu's entries (round from one end to the other), Home and End to its ends. */
function moveInMenu(menu: HTMLElement, key: string): boolean {
  const items = [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]')];
  const at = items.indexOf(document.activeElement as HTMLElement);
  const to = { ArrowDown: (at + 1) % items.length, ArrowUp: (at - 1 + items.length) % items.length, Home: 0, End: items.length - 1 }[key];
  if (to === undefined || items.length === 0) return false;
  items[to]!.focus();
  return true;
}

/**
 * A panel under its button, drawn above the page so that no clipped cell or scrolled body cuts it;
 * a press elsewhere or Escape closes it and gives the focus back to the button.
 */
export function Popover({ button, kind, label, align = 'start', testId, children }: PopoverProps) {
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<CSSProperties>({});
  const trigger = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useCloseOutside([trigger, panel], open, close);

  useLayoutEffect(() => {
    if (!open || !trigger.current) return;
    const box = trigger.current.getBoundingClientRect();
    setPlace(align === 'end' ? { top: box.bottom + GAP, right: window.innerWidth - box.right } : { top: box.bottom + GAP, left: box.left });
    panel.current?.querySelector<HTMLElement>('[role="menuitem"], input, button')?.focus();
  }, [open, align]);

  const closeAndReturn = () => {
    setOpen(false);
    trigger.current?.focus();
  };

  return (
    <>
      <Button {...button} ref={trigger} expanded={open} aria-haspopup={kind} onClick={() => setOpen(!open)} />
      {open
        ? createPortal(
            <div
              ref={panel}
              role={kind}
              aria-label={label}
              className="tv-popover"
              style={place}
              data-testid={testId}
              onKeyDown={(event) => {
                if (event.key === 'Escape') {
                  event.stopPropagation();
                  closeAndReturn();
                } else if (kind === 'menu' && moveInMenu(event.currentTarget, event.key)) event.preventDefault();
              }}
            >
              {children(closeAndReturn)}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}

/** One entry of a menu panel; choosing it closes the menu. */
export function MenuItem({ onSelect, close, testId, children }: { onSelect(): void; close(): void; testId?: string; children: ReactNode }) {
  return (
    <button
      type="button"
      role="menuitem"
      className="tv-popover__item"
      data-testid={testId}
      onClick={() => {
        close();
        onSelect();
      }}
    >
      {children}
    </button>
  );
}
