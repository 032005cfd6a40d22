/** A file produced here, handed to the send-to-accountant dialog. */
export interface AccountantSendFile {
  name: string;
  blob: Blob;
}

/**
 * Opens the send-to-accountant dialog with a file; none while this build holds no such dialog,
 * and then no send is offered.
 */
export const accountantSendOpener: ((request: { file: AccountantSendFile }) => void) | null = null;
