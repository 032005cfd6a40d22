import { useIsFetching, useQueryClient } from '@tanstack/react-query';
import { csvDialect } from '@tarvo/caisse-core';
import { Download } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openAccountantSend } from '../../accountant';
import { Icon, pushToast, Segmented } from '../../components';
import { useExportDelivery } from '../../documents/use-export-delivery.ts';
import { useEmailAvailable } from '../../email/use-email-available.ts';
import type { PeriodValue } from '../../list-view/period.ts';
import { Popover } from '../../list-view/Popover';
import { activeCurrency, shopTimeZone } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useViewer } from '../../services/session-queries.ts';
import { useSession } from '../../services/session.service.ts';
import { buildStatsReport } from './build-report.ts';
import { OWNER_ONLY_REPORTS, STATS_REPORT_GROUPS, type StatsReport } from './stats-reports.ts';

/** While a breakdown is fetched its figures may be moving: those two reports wait for them. */
const SETTLING_REPORTS: ReadonlySet<StatsReport> = new Set(['category', 'brand']);

/** Whether a report is saved here or handed to the accountant. */
type ExportMode = 'download' | 'accountant';

/** The statistics' CSV reports of the window shown, saved one at a time or sent to the accountant. */
export function StatsExportMenu({ window }: { window: PeriodValue }) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const owner = useViewer()?.role === 'owner';
  const showMargins = usePermissions().has('can_view_purchase_prices');
  const settling = useIsFetching({ queryKey: queryKey('statsBreakdown', token) }) > 0;
  const { deliver, busy, error, clearError } = useExportDelivery();
  const mailable = useEmailAvailable();
  const [mode, setMode] = useState<ExportMode>('download');

  useEffect(() => {
    if (error === null) return;
    pushToast({ message: t('stats_export.failed'), tone: 'error', testId: 'stats-export-failed' });
    clearError();
  }, [error, clearError, t]);

  const build = (report: StatsReport) =>
    buildStatsReport(client, { report, window, timeZone: shopTimeZone(), token, owner, showMargins, t, dialect: csvDialect(i18n.language), currency: activeCurrency() });
  const exportReport = (report: StatsReport) => {
    if (mailable && mode === 'accountant') {
      const produce = async () => {
        const { file, name } = await build(report);
        return { name, blob: file };
      };
      openAccountantSend({ file: { produce } });
      return;
    }
    void deliver(() => build(report));
  };

  return (
    <Popover
      kind="menu"
      align="end"
      label={t('stats_export.menu')}
      testId="stats-export-menu"
      button={{ variant: 'outline', size: 'sm', disabled: busy, testId: 'stats-export', children: (<><Icon icon={Download} />{t('stats_export.menu')}</>) }}
    >
      {(close) => (
        <>
          {mailable && (
            <div className="tv-stats-export__mode">
              <Segmented
                size="sm"
                fullWidth
                label={t('stats_export.mode')}
                value={mode}
                onChange={setMode}
                options={[
                  { value: 'download', label: t('stats_export.mode_download'), testId: 'stats-export-mode-download' },
                  { value: 'accountant', label: t('accountant_send.button'), testId: 'stats-export-mode-accountant' },
                ]}
              />
            </div>
          )}
          {STATS_REPORT_GROUPS.map(({ group, reports }) => {
            const offered = reports.filter((report) => owner || !OWNER_ONLY_REPORTS.has(report));
            if (offered.length === 0) return null;
            return (
              <div key={group} role="group" aria-label={t(`stats_export.group_${group}`)} className="tv-stats-export__group">
                <div className="tv-stats-export__group-title" aria-hidden>
                  {t(`stats_export.group_${group}`)}
                </div>
                {offered.map((report) => {
                  const waiting = settling && SETTLING_REPORTS.has(report);
                  return (
                    <button
                      key={report}
                      type="button"
                      role="menuitem"
                      className="tv-popover__item tv-stats-export__item"
                      disabled={waiting}
                      aria-disabled={waiting}
                      data-testid={`stats-export-${report}`}
                      onClick={() => {
                        close();
                        exportReport(report);
                      }}
                    >
                      <span className="tv-stats-export__name">{t(`stats_export.menu_${report}`)}</span>
                      <span className="tv-stats-export__desc">{waiting ? t('stats_export.settling') : t(`stats_export.desc_${report}`)}</span>
                    </button>
                  );
                })}
              </div>
            );
          })}
        </>
      )}
    </Popover>
  );
}
