import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { longDay } from '../i18n/dates.ts';
import { parseNoteLine } from './release-notes.ts';

/** A note text as it reads: a blank line is a gap, a "•" line a bullet with its title in bold, any other a heading. */
export function NoteText({ text }: { text: string }) {
  const lines = text.split('\n');
  return (
    <div className="tv-update-notes">
      {lines.map((line, index) => {
        const trimmed = line.trim();
        if (trimmed === '') return <div key={index} className="tv-update-notes__gap" />;
        if (!trimmed.startsWith('•')) {
          return (
            <p key={index} className="tv-update-notes__heading">
              {trimmed}
            </p>
          );
        }
        const parsed = parseNoteLine(trimmed);
        return (
          <p key={index} className="tv-update-notes__bullet">
            {parsed ? (
              <Fragment>
                {parsed.emoji && <span aria-hidden="true">{parsed.emoji} </span>}
                <strong>{parsed.title}</strong> : {parsed.explanation}
                {parsed.tag && <span className="tv-update-notes__tag"> — {parsed.tag}</span>}
              </Fragment>
            ) : (
              trimmed.slice(1).trimStart()
            )}
          </p>
        );
      })}
    </div>
  );
}

/** A release's day written out, or the text as it came when it is no date. */
export function ReleaseDay({ date }: { date: string }) {
  const { i18n } = useTranslation();
  return <>{Number.isNaN(Date.parse(date)) ? date : longDay(date, i18n.language)}</>;
}
