import { Send } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../components';
import { openAccountantSend } from '../accountant';
import { useEmailAvailable } from '../email/use-email-available.ts';
import { Popover } from '../list-view/Popover';
import { closureFileName } from '../printing/flows/closure-print.ts';
import { closurePdf, type ClosureTarget } from '../printing/flows/print-calls.ts';

/** A sealed closure's PDF, made for the accountant when the dialog opens. */
export function closurePdfForAccountant(target: ClosureTarget, locale: string) {
  return async () => {
    const pdf = await closurePdf(target);
    if (!pdf) throw new Error('CLOSURE_PDF_FAILED');
    return { name: pdf.filename ?? closureFileName(target, locale), blob: pdf.blob };
  };
}

/** Beside a sealed closure's PDF, for users who may e-mail documents: the PDF sent to the accountant. */
export function ClosureAccountantMenu({ target }: { target: ClosureTarget }) {
  const { t, i18n } = useTranslation();
  const offered = useEmailAvailable();
  if (!offered || target.kind !== 'sealed') return null;
  return (
    <Popover
      kind="menu"
      align="end"
      label={t('accountant_send.button')}
      testId="closure-accountant-menu"
      button={{ variant: 'outline', size: 'sm', label: t('accountant_send.button'), testId: 'closure-accountant', children: <Icon icon={Send} /> }}
    >
      {(close) => (
        <button
          type="button"
          role="menuitem"
          className="tv-popover__item"
          data-testid="closure-accountant-send"
          onClick={() => {
            close();
            openAccountantSend({ file: { produce: closurePdfForAccountant(target, i18n.language) } });
          }}
        >
          {t('accountant_send.button')}
        </button>
      )}
    </Popover>
  );
}
