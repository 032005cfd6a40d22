import { useTranslation } from 'react-i18next';
import { Callout, Text } from '../../components';
import type { VerifyResult } from './verification.api.ts';
import { verdictView, type VerdictText } from './verdict.ts';
import './verification.css';

/**
 * The outcome of a verification: the verdict with the count checked or what broke, and the
 * technical log's warning. `withPlace` adds where the chain breaks (the shop's own journal).
 */
export function VerdictView({ result, withPlace }: { result: VerifyResult; withPlace: boolean }) {
  const { t } = useTranslation();
  const text = ({ key, params }: VerdictText) => t(key, params);
  const view = verdictView(result);
  return (
    <div className="tv-verification__result" data-testid="journal-verify-result">
      <Callout tone={view.valid ? 'positive' : 'error'} testId="journal-verify-verdict">
        <strong>{text(view.headline)}</strong>
        {view.detail && <div>{text(view.detail)}</div>}
        {view.reason && <div>{text(view.reason)}</div>}
        {withPlace && view.place && (
          <div data-testid="journal-verify-place">
            <Text mono>{text(view.place)}</Text>
          </div>
        )}
      </Callout>
      {view.technicalLog && (
        <Callout tone="warning" testId="journal-verify-technical">
          <strong>{text(view.technicalLog.warning)}</strong>
          {view.technicalLog.at && <div>{text(view.technicalLog.at)}</div>}
        </Callout>
      )}
    </div>
  );
}
