import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { noteVerification, useChainIntact } from './chain-verdict';

function Badge() {
  return <span>{useChainIntact() ? 'intact' : 'withdrawn'}</span>;
}

describe('chain verdict', () => {
  afterEach(() => act(() => noteVerification(true)));

  it('stays intact until a verification answers invalid, and again once one answers valid', () => {
    render(<Badge />);
    expect(screen.getByText('intact')).toBeTruthy();
    act(() => noteVerification(false));
    expect(screen.getByText('withdrawn')).toBeTruthy();
    act(() => noteVerification(false));
    expect(screen.getByText('withdrawn')).toBeTruthy();
    act(() => noteVerification(true));
    expect(screen.getByText('intact')).toBeTruthy();
  });
});
