import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Text, VStack } from '../components';
import { cx } from '../components/cx.ts';
import { NoteText, ReleaseDay } from './NoteText';
import type { ReleaseHistoryEntry } from './release-history.ts';
import { buildDigest, noteBulletCount, type Digest, type DigestLine } from './release-notes.ts';
import type { InstallProgress, PendingUpdate } from './update-client.ts';
import type { UpdateState } from './update-controller.ts';
import './update.css';

/** With more bullets than this in the whole history, only the newest entry starts open. */
const ALL_OPEN_UP_TO = 10;
// A row counts as below the box when its bottom is more than this under the visible bottom.
const BELOW_MARGIN_PX = 4;

/** What the prompt and the forced dialog show of an update: its notes, the progress, a failure. */
export function UpdateContent({ state }: { state: UpdateState }) {
  const { t } = useTranslation();
  const { pending, status, progress } = state;
  return (
    <VStack gap="sm">
      {status === 'installing' ? <InstallProgressView progress={progress} /> : pending && <PendingNotes pending={pending} />}
      {status === 'error' && pending && (
        <Callout tone="error" testId="update-install-error">
          {t('update.install_error')}
        </Callout>
      )}
    </VStack>
  );
}

export function InstallProgressView({ progress }: { progress: InstallProgress }) {
  const { t } = useTranslation();
  return (
    <div data-testid="update-progress">
      <VStack gap="xs">
        <div className="tv-update-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress ?? undefined}>
          <div className={cx('tv-update-progress__fill', progress === null && 'tv-update-progress__fill--unknown')} style={progress === null ? undefined : { width: `${progress}%` }} />
        </div>
        <Text weight="semibold">{progress === null ? t('update.downloading_unknown') : t('update.progress_percent', { percent: progress })}</Text>
        <Text tone="muted">{t('update.installing_hint')}</Text>
      </VStack>
    </div>
  );
}

function PendingNotes({ pending }: { pending: PendingUpdate }) {
  const digest = buildDigest(pending.notesHistory, pending.currentVersion);
  return digest ? <DigestView digest={digest} history={pending.notesHistory} /> : <PlainNotes pending={pending} />;
}

function DigestView({ digest, history }: { digest: Digest; history: readonly ReleaseHistoryEntry[] }) {
  const { t } = useTranslation();
  const [byVersion, setByVersion] = useState(false);
  const hasDetails = history.some((entry) => entry.details !== undefined);
  return (
    <div data-testid="update-digest">
      <VStack gap="sm">
        <Text>{t('update.progress_intro', { current: digest.runningLabel, version: digest.targetLabel })}</Text>
        <div className="tv-update-chips" data-testid="update-chips">
          <span className="tv-update-chip tv-update-chip--you">{t('update.progress_you', { version: digest.runningLabel })}</span>
          {digest.chips.map((chip) =>
            chip.kind === 'count' ? (
              <span key="count" className="tv-update-chip">
                {t('update.progress_versions', { count: chip.count })}
              </span>
            ) : (
              <span key={chip.version} className={cx('tv-update-chip', chip.target && 'tv-update-chip--target')}>
                {chip.label}
              </span>
            ),
          )}
        </div>
        {byVersion ? <VersionNotes history={history} /> : <DigestLines digest={digest} />}
        {hasDetails && (
          <HStack>
            <Button variant="link" size="sm" onClick={() => setByVersion((shown) => !shown)} testId="update-details-by-version">
              {t(byVersion ? 'update.details_by_version_hide' : 'update.details_by_version')}
            </Button>
          </HStack>
        )}
      </VStack>
    </div>
  );
}

/** The rows of the box still below its visible part. */
function rowsBelow(box: HTMLElement): number {
  const bottom = box.getBoundingClientRect().bottom;
  return [...box.querySelectorAll('[data-update-row]')].filter((row) => row.getBoundingClientRect().bottom - bottom > BELOW_MARGIN_PX).length;
}

function DigestLines({ digest }: { digest: Digest }) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const [below, setBelow] = useState(0);
  const measure = useCallback(() => {
    if (box.current) setBelow(rowsBelow(box.current));
  }, []);
  useLayoutEffect(() => {
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure, digest]);
  const highlighted = new Set(digest.highlightedVersions);
  return (
    <VStack gap="xxs">
      <div ref={box} className="tv-update-digest" onScroll={measure} data-testid="update-digest-box">
        {digest.features.map((line, index) => (
          <FeatureLine key={`f${index}`} line={line} highlighted={highlighted.has(line.version)} />
        ))}
        {digest.also.map((line, index) => (
          <p key={`a${index}`} className="tv-update-digest__also" data-update-row="">
            <strong>{line.title}</strong> : {line.explanation}
          </p>
        ))}
      </div>
      {below > 0 && (
        <Text size="caption" tone="muted">
          <span data-testid="update-more-below">{t('update.more_below', { count: below })}</span>
        </Text>
      )}
    </VStack>
  );
}

function FeatureLine({ line, highlighted }: { line: DigestLine; highlighted: boolean }) {
  return (
    <div className="tv-update-digest__feature" data-update-row="">
      <span className="tv-update-digest__emoji" aria-hidden="true">
        {line.emoji}
      </span>
      <div>
        <strong>{line.title}</strong>
        <div>{line.explanation}</div>
        {line.tag && <span className="tv-update-digest__tag">{line.tag}</span>}
      </div>
      <span className={cx('tv-update-digest__version', highlighted && 'tv-update-digest__version--highlighted')}>{line.label}</span>
    </div>
  );
}

/** Each version's own notes: its details when it has some, else its notes. */
function VersionNotes({ history }: { history: readonly ReleaseHistoryEntry[] }) {
  return (
    <div className="tv-update-digest" data-testid="update-version-notes">
      {history.map((entry) => (
        <VStack key={entry.version} gap="xxs">
          <Text weight="semibold">
            {entry.version} · <ReleaseDay date={entry.date} />
          </Text>
          <NoteText text={entry.details?.trim() ? entry.details : entry.notes} />
        </VStack>
      ))}
    </div>
  );
}

function PlainNotes({ pending }: { pending: PendingUpdate }) {
  const { t } = useTranslation();
  const history = pending.notesHistory;
  const allOpen = history.reduce((count, entry) => count + noteBulletCount(entry.notes), 0) <= ALL_OPEN_UP_TO;
  return (
    <div data-testid="update-plain">
      <VStack gap="sm">
        <Text>{t('update.available_message', { version: pending.version, current: pending.currentVersion })}</Text>
        {(history.length > 0 || pending.notes) && (
          <VStack gap="xs">
            <Text weight="semibold">{t('update.notes_label')}</Text>
            <div className="tv-update-digest">
              {history.length > 0 ? (
                history.map((entry, index) => <HistoryEntry key={entry.version} entry={entry} startsOpen={index === 0 || allOpen} />)
              ) : (
                <NoteText text={pending.notes!} />
              )}
            </div>
          </VStack>
        )}
      </VStack>
    </div>
  );
}

/** One version in a list of notes: its version and day, then its notes (closed ones open on a press) and details. */
export function HistoryEntry({ entry, startsOpen }: { entry: ReleaseHistoryEntry; startsOpen: boolean }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(startsOpen);
  const [details, setDetails] = useState(false);
  const hasDetails = entry.details !== undefined && entry.details.trim() !== '';
  return (
    <div data-testid={`update-entry-${entry.version}`}>
      <VStack gap="xxs">
        <Text weight="semibold">
          {entry.version} · <ReleaseDay date={entry.date} />
        </Text>
        {open ? (
          <>
            <NoteText text={entry.notes} />
            {hasDetails && (
              <>
                {details && <NoteText text={entry.details!} />}
                <HStack>
                  <Button variant="link" size="sm" onClick={() => setDetails((shown) => !shown)}>
                    {t(details ? 'update.details_hide' : 'update.details_show')}
                  </Button>
                </HStack>
              </>
            )}
          </>
        ) : (
          <HStack>
            <Button variant="link" size="sm" onClick={() => setOpen(true)} testId={`update-entry-open-${entry.version}`}>
              {t('update.history_item_count', { count: noteBulletCount(entry.notes) })}
            </Button>
          </HStack>
        )}
      </VStack>
    </div>
  );
}
