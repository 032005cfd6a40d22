/**
 * Release notes as the update screens summarise them. A note text is lines; a bullet line reads
 * "• [emoji] Title : explanation[ — à …|— droit …]".
 */
import type { ReleaseHistoryEntry } from './release-history';
import { shortVersionLabel } from './version';

export interface NoteLine {
  emoji: string | null;
  title: string;
  explanation: string;
  /** Who or what the change is for ("À la caisse", "Droit de gestion"), when the line ends with one. */
  tag: string | null;
}

const isBullet = (line: string) => line.trim().startsWith('•');

export function noteBulletCount(notes: string): number {
  return notes.split('\n').filter(isBullet).length;
}

// A flag (two regional indicators), a keycap, or a pictograph with its modifiers, variation
// selectors and zero-width-joined companions.
const PICTOGRAPH = String.raw`\p{Extended_Pictographic}[\u{FE0F}\u{1F3FB}-\u{1F3FF}]*`;
const LEADING_EMOJI = new RegExp(
  String.raw`^(?:\p{Regional_Indicator}{2}|[0-9#*]\u{FE0F}?\u{20E3}|${PICTOGRAPH}(?:\u{200D}${PICTOGRAPH})*)`,
  'u',
);
const TRAILING_TAG = /^(.*) — ((?:à|droit) [^—]*?)\.?$/isu;
const TITLE_SEPARATOR = ' : ';

const capitalised = (text: string) => text.charAt(0).toLocaleUpperCase('fr') + text.slice(1);

/** The parts of a bullet line, or null when the line is no bullet or has no title. */
export function parseNoteLine(line: string): NoteLine | null {
  const trimmed = line.trim();
  if (!trimmed.startsWith('•')) return null;
  let body = trimmed.slice(1).trimStart();
  const emoji = LEADING_EMOJI.exec(body)?.[0] ?? null;
  if (emoji) body = body.slice(emoji.length).trimStart();
  const separator = body.indexOf(TITLE_SEPARATOR);
  if (separator <= 0) return null;
  const title = body.slice(0, separator);
  let rest = body.slice(separator + TITLE_SEPARATOR.length);
  let tag: string | null = null;
  const tagged = TRAILING_TAG.exec(rest);
  if (tagged) {
    tag = capitalised(tagged[2]!);
    rest = `${tagged[1]!.replace(/[\s,;]+$/u, '')}.`;
  }
  return { emoji, title, explanation: capitalised(rest), tag };
}

export interface DigestLine extends NoteLine {
  version: string;
  label: string;
}

export type DigestChip =
  | { kind: 'version'; version: string; label: string; target: boolean }
  | { kind: 'count'; count: number };

export interface Digest {
  /** The running version's label, in the same form as the others. */
  runningLabel: string;
  targetLabel: string;
  /** Lines with an emoji. */
  features: DigestLine[];
  /** The other lines. */
  also: DigestLine[];
  chips: DigestChip[];
  highlightedVersions: string[];
}

const CHIPS_IN_FULL = 3;

/**
 * The summary of what changes from `running` up to the newest entry of `history` (newest
 * first), or null when an entry has no line or a line does not parse: then the notes are shown
 * as they stand.
 */
export function buildDigest(history: readonly ReleaseHistoryEntry[], running: string): Digest | null {
  if (history.length === 0) return null;
  const parsed: { entry: ReleaseHistoryEntry; lines: NoteLine[] }[] = [];
  for (const entry of history) {
    const texts = entry.notes.split('\n').filter((line) => line.trim() !== '');
    const lines = texts.map(parseNoteLine);
    if (texts.length === 0 || lines.some((line) => line === null)) return null;
    parsed.push({ entry, lines: lines as NoteLine[] });
  }

  // Short labels only when they still tell every version apart.
  const versions = [running, ...history.map((entry) => entry.version)];
  const shortLabels = new Set(versions.map(shortVersionLabel));
  const label = shortLabels.size === new Set(versions).size ? shortVersionLabel : (version: string) => version;

  const lines = parsed.flatMap(({ entry, lines: entryLines }) =>
    entryLines.map((line) => ({ ...line, version: entry.version, label: label(entry.version) })),
  );
  const newest = history[0]!;
  const versionChip = (entry: ReleaseHistoryEntry): DigestChip => ({
    kind: 'version',
    version: entry.version,
    label: label(entry.version),
    target: entry === newest,
  });
  const chips: DigestChip[] =
    history.length <= CHIPS_IN_FULL
      ? [...history].reverse().map(versionChip)
      : [{ kind: 'count', count: history.length - 2 }, versionChip(history[1]!), versionChip(newest)];
  const highlighted = history.length <= CHIPS_IN_FULL ? history : history.slice(0, 2);

  return {
    runningLabel: label(running),
    targetLabel: label(newest.version),
    features: lines.filter((line) => line.emoji !== null),
    also: lines.filter((line) => line.emoji === null),
    chips,
    highlightedVersions: highlighted.map((entry) => entry.version),
  };
}
