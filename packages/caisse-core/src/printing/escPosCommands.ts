// The few ESC/POS commands that open and close every job, shared by the encoder and the
// code-page probe so both start and end a job the same way.

export const ESC = 0x1b;
export const GS = 0x1d;
export const FS = 0x1c;
export const LF = 0x0a;

/** ESC @ (initialise): also forgets the code table, styles and alignment. */
export const INITIALISE = [ESC, 0x40] as const;

/** Initialise, leave double-byte character mode (FS .), select the code table, font A. */
export const jobHeader = (codeTable: number): number[] => [...INITIALISE, FS, 0x2e, ESC, 0x74, codeTable, ESC, 0x4d, 0];

const FEED_BEFORE_CUT = [LF, LF, LF, LF];
/** GS V 66 0: feed to the cutting position and cut partially. */
const PARTIAL_CUT = [GS, 0x56, 0x42, 0];

/** Four lines so the last row clears the tear bar, then the cut when the printer has one. */
export const jobEnd = (cut: boolean): number[] => (cut ? [...FEED_BEFORE_CUT, ...PARTIAL_CUT] : [...FEED_BEFORE_CUT]);
