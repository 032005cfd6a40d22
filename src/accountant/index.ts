// What other screens use to send a file to the accountant.
export { openAccountantSend } from './open-accountant-send.ts';
export type { AccountantFile, HeldFile } from './accountant-file.ts';
