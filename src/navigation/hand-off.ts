/**
 * What a navigation hands the screen it goes to, read once by that screen. The frame's register
 * controls hand the till the drawer dialog to open.
 */
export type HandOff = { kind: 'register'; action: 'open' | 'end_of_day' };
