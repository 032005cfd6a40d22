import { apiFetch, apiUrl } from './api.ts';
import { diagnostics, type DiagnosticsLog, type FaultReport } from './diagnostics.service.ts';
import { currentToken } from './stored-identity.ts';

const MAX_REPORTS_PER_LOAD = 10;
const MIN_GAP_MS = 60_000;
const REPORT_LINES = 300;
const LINE_LIMIT = 1000;

function platformName(userAgent: string): 'macos' | 'windows' | 'web' {
  if (userAgent.includes('Mac')) return 'macos';
  if (userAgent.includes('Windows')) return 'windows';
  return 'web';
}

/** The body of POST `/diagnostics` for one fault. */
export function crashReportBody(report: FaultReport, log: DiagnosticsLog, now: Date): Record<string, unknown> {
  const context = log.context();
  return {
    kind: report.kind,
    message: report.message,
    stack: report.stack,
    app_version: context?.version ?? 'unknown',
    platform: platformName(navigator.userAgent),
    register_label: context?.register ?? null,
    occurred_at: now.toISOString(),
    entries: log
      .reportText(now)
      .split('\n')
      .slice(-REPORT_LINES)
      .map((line) => line.slice(0, LINE_LIMIT)),
  };
}

/**
 * Sends a report for each fault while signed in: at most ten per page load, at least a minute
 * apart; the others stay in the log only. A failed send is ignored.
 */
export function installCrashReporter(log: DiagnosticsLog = diagnostics): void {
  let sent = 0;
  let lastSentAt = -Infinity;
  log.onFault((report) => {
    const now = Date.now();
    const token = currentToken();
    if (!token || sent >= MAX_REPORTS_PER_LOAD || now - lastSentAt < MIN_GAP_MS) return;
    sent += 1;
    lastSentAt = now;
    apiFetch(apiUrl('/diagnostics'), {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(crashReportBody(report, log, new Date(now))),
    }).catch(() => {});
  });
}
