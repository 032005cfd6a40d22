/**
 * Every file the till hands to the operator goes through here: it is named safely, saved in
 * Downloads without ever replacing a file already there, then opened when the desktop can show
 * it or revealed in its folder otherwise. In a plain browser it is the browser's own download.
 */
import { platform } from '../platform';

/** What became of a saved file (the download notice words its toast from it). */
export type SaveOutcome = 'downloaded' | 'opened' | 'revealed' | 'saved_downloads';

/** The outcome and the name the file was saved under (a counter may have been added). */
export interface SavedDocument {
  outcome: SaveOutcome;
  fileName: string;
}

const EXTENSION_BY_TYPE: Readonly<Record<string, string>> = {
  'application/pdf': '.pdf',
  'application/zip': '.zip',
  'image/png': '.png',
  'image/jpeg': '.jpg',
  'image/webp': '.webp',
  'image/heic': '.heic',
  'image/gif': '.gif',
  'text/csv': '.csv',
};

const VIEWABLE_NAME = /\.(pdf|png|jpe?g|webp|gif|heic|avif)$/i;
const HAS_EXTENSION = /\.[A-Za-z0-9]{2,4}$/;
// Characters no file name may hold on the desktops we run on, and the control characters.
const UNSAFE_CHARACTERS = /[\\/:*?"<>|\u0000-\u001f]/g;
const LAST_COUNTER = 99;

/** A name that cannot leave the Downloads folder nor hold a reserved character, with its extension. */
export function safeDocumentName(name: string, contentType?: string): string {
  const cleaned = name.replace(UNSAFE_CHARACTERS, '-').trim();
  const base = cleaned === '' || cleaned === '.' || cleaned === '..' ? 'document' : cleaned;
  if (HAS_EXTENSION.test(base)) return base;
  const type = contentType?.split(';')[0]?.trim().toLowerCase() ?? '';
  return base + (EXTENSION_BY_TYPE[type] ?? '');
}

function withCounter(name: string, counter: number): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${counter})${name.slice(dot)}` : `${name} (${counter})`;
}

/** `name`, else the first free "name (2)" to "name (99)", else one counted by the current time. */
export async function uniqueName(name: string, exists: (name: string) => Promise<boolean>): Promise<string> {
  if (!(await exists(name))) return name;
  for (let counter = 2; counter <= LAST_COUNTER; counter += 1) {
    const candidate = withCounter(name, counter);
    if (!(await exists(candidate))) return candidate;
  }
  return withCounter(name, Date.now());
}

/** Whether the desktop's default application may be given this file: its name decides, not its claimed type. */
export function isViewableName(name: string): boolean {
  return VIEWABLE_NAME.test(name);
}

function isAlreadyThere(error: unknown): boolean {
  return error instanceof Error && /already exists/i.test(error.message);
}

/**
 * Writes a new file in Downloads and answers its path and name. The existence check can be
 * outrun (another save, another program), so the write itself refuses an existing file and a
 * refused name is counted as taken before the next free one is tried.
 */
async function writeNewFile(name: string, bytes: Uint8Array): Promise<{ path: string; fileName: string }> {
  const taken = new Set<string>();
  const exists = async (candidate: string) => taken.has(candidate) || platform.fileExists(candidate);
  for (;;) {
    const fileName = await uniqueName(name, exists);
    try {
      return { path: await platform.writeFile(fileName, bytes, { createNew: true }), fileName };
    } catch (error) {
      if (!isAlreadyThere(error) || taken.has(fileName)) throw error;
      taken.add(fileName);
    }
  }
}

function browserDownload(file: Blob, name: string): void {
  const url = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  link.click();
  // The download has taken its copy once the click's task is over.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

/** Saves the file and says how, with the name it was saved under. */
export async function deliverDocument(file: Blob, name: string): Promise<SavedDocument> {
  const safeName = safeDocumentName(name, file.type);
  if (platform.setting === 'browser') {
    browserDownload(file, safeName);
    return { outcome: 'downloaded', fileName: safeName };
  }
  const { path, fileName } = await writeNewFile(safeName, new Uint8Array(await file.arrayBuffer()));
  if (platform.setting === 'mobile') return { outcome: 'saved_downloads', fileName };
  // The file is saved whatever follows: a desktop that cannot show it leaves it in Downloads.
  try {
    if (isViewableName(fileName)) {
      await platform.openPath(path);
      return { outcome: 'opened', fileName };
    }
    await platform.revealItem(path);
    return { outcome: 'revealed', fileName };
  } catch {
    return { outcome: 'saved_downloads', fileName };
  }
}

export async function saveDocument(file: Blob, name: string): Promise<SaveOutcome> {
  return (await deliverDocument(file, name)).outcome;
}

function openTab(url: string): void {
  window.open(url, '_blank', 'noopener,noreferrer');
}

/**
 * Fetches a file the service hands out by address and saves it. In a plain browser the address
 * opens in a new tab, which downloads or shows it.
 */
export async function downloadFromUrl(url: string, name: string): Promise<SaveOutcome> {
  if (platform.setting === 'browser') {
    openTab(url);
    return 'downloaded';
  }
  const response = await platform.fetch(url);
  if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
  const contentType = response.headers.find(([header]) => header.toLowerCase() === 'content-type')?.[1] ?? '';
  return saveDocument(new Blob([response.body as Uint8Array<ArrayBuffer>], { type: contentType }), name);
}

/** An address for the system's browser or mail client (a new tab outside the host). */
export async function openExternal(url: string): Promise<void> {
  if (platform.setting === 'browser') {
    openTab(url);
    return;
  }
  await platform.openUrl(url);
}
