import type { TradeInRegisterEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog } from '../components';
import type { Field as Column } from '../list-view/columns.ts';
import { useRegisterEntry } from './trade-in-register.api.ts';

interface RegisterEntryDialogProps {
  /** The entry as its row shows it, until the service's own reading arrives. */
  row: TradeInRegisterEntry;
  /** The register's columns: the entry reads as its row does, with every column. */
  fields: readonly Column<TradeInRegisterEntry>[];
  /** Opens the sale that took the object in, when this build shows sales. */
  onOpenSale: (() => void) | null;
  onClose: () => void;
}

/** One entry of the register in full: every column, the object's identifiers and its condition. */
export function RegisterEntryDialog({ row, fields, onOpenSale, onClose }: RegisterEntryDialogProps) {
  const { t } = useTranslation();
  const read = useRegisterEntry(row.id);
  const entry = read.data ?? row;
  const details: [label: string, text: string | null][] = [
    [t('caisse.trade_in.serial_number'), entry.object.serial_number],
    [t('caisse.trade_in.fnuci_number'), entry.object.fnuci_number],
    [t('caisse.trade_in.condition'), t(`caisse.trade_in.condition_${entry.object.condition}`)],
  ];
  return (
    <Dialog
      open
      onClose={onClose}
      title={t('trade_in_register.entry_title', { no: entry.no })}
      testId="trade-in-register-entry"
      footer={
        onOpenSale && (
          <Button variant="outline" size="sm" onClick={onOpenSale} testId="trade-in-register-entry-sale">
            {t('trade_in_register.open_sale', { receipt: entry.sale.receipt_number })}
          </Button>
        )
      }
    >
      {read.isError && <Callout tone="error">{t('trade_in_register.entry_load_failed')}</Callout>}
      <dl className="tv-trade-in-register__entry">
        {fields.map((field) => (
          <div key={field.id}>
            <dt>{field.label}</dt>
            <dd>{field.render ? field.render(entry) : String(field.value(entry) ?? '')}</dd>
          </div>
        ))}
        {details.map(([label, text]) =>
          text ? (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{text}</dd>
            </div>
          ) : null,
        )}
      </dl>
    </Dialog>
  );
}
