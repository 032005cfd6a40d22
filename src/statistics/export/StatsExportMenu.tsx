import { useIsFetching, useQueryClient } from '@tanstack/react-query';
import { csvDialect } from '@tarvo/caisse-core';
import { Download } from 'lucide-react';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon, pushToast } from '../../components';
import { useExportDelivery } from '../../documents/use-export-delivery.ts';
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

/** The statistics' CSV reports of the window shown, one at a time. */
export function StatsExportMenu({ window }: { window: PeriodValue }) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const owner = useViewer()?.role === 'owner';
  const showMargins = usePermissions().has('can_view_purchase_prices');
  const settling = useIsFetching({ queryKey: queryKey('statsBreakdown', token) }) > 0;
  const { deliver, busy, error, clearError } = useExportDelivery();

  useEffect(() => {
    if (error === null) return;
    pushToast({ message: t('stats_export.failed'), tone: 'error', testId: 'stats-export-failed' });
    clearError();
  }, [error, clearError, t]);

  const exportReport = (report: StatsReport) =>
    void deliver(() =>
      buildStatsReport(client, { report, window, timeZone: shopTimeZone(), token, owner, showMargins, t, dialect: csvDialect(i18n.language), currency: activeCurrency() }),
    );

  return (
    <Popover
      kind="menu"
      align="end"
      label={t('stats_export.menu')}
      testId="stats-export-menu"
      button={{ variant: 'outline', size: 'sm', disabled: busy, testId: 'stats-export', children: (<><Icon icon={Download} />{t('stats_export.menu')}</>) }}
    >
      {(close) =>
        STATS_REPORT_GROUPS.map(({ group, reports }) => {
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
        })
      }
    </Popover>
  );
}
