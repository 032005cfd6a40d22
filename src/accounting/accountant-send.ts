import { openAccountantSend } from '../accountant';

/** A file produced here, handed to the send-to-accountant dialog. */
export interface AccountantSendFile {
  name: string;
  blob: Blob;
}

/** Opens the send-to-accountant dialog with a file. */
export const accountantSendOpener: ((request: { file: AccountantSendFile }) => void) | null = openAccountantSend;
