import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Spinner, Text, pushToast } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { useNavigation } from '../../shell/navigation-state';
import { ticketLocked } from '../../till/payment/sale-submission.ts';
import { useTillSubmission } from '../../till/payment/submission-store.ts';
import { tillTicket } from '../../till/ticket/till-ticket.ts';
import { customerChangeable } from '../picker/TicketCustomerSlot';
import { customerName, customerTypeOf, ticketCustomerOf } from '../customer-record.ts';
import { customerPortabilityCsv, useCustomer } from '../customers.api.ts';
import { exportFailureKey, saveCustomerFile } from '../export-file.ts';
import { AnonymizeDialog } from './AnonymizeDialog';
import { HistoryTabs } from './HistoryTabs';
import { SheetDetails } from './SheetDetails';
import { SheetFigures } from './SheetFigures';
import { SheetNote } from './SheetNote';
import { sheetActions } from './sheet-actions.ts';
import '../customers.css';

export interface CustomerSheetProps {
  id: string;
  /** Once loaded: the name the record goes by in the trail. */
  onLoaded?(name: string): void;
  onMissing?(): void;
}

/** One customer: header, actions, details, figures, the internal note and the history tabs. */
export function CustomerSheet({ id, onLoaded, onMissing }: CustomerSheetProps) {
  const { t, i18n } = useTranslation();
  const { navigate } = useNavigation();
  const permissions = usePermissions();
  const read = useCustomer(id);
  const shop = useEstablishmentProfile().profile;
  const [anonymizing, setAnonymizing] = useState(false);
  const [exporting, setExporting] = useState(false);
  const submission = useTillSubmission();
  const customer = read.data;
  const anonymized = customer?.status === 'anonymized';
  const name = customer ? (anonymized ? t('customer_sheet.anonymized_name') : customerName(customer)) : '';

  useEffect(() => {
    if (customer) onLoaded?.(name);
    else if (read.isError) onMissing?.();
  }, [customer, read.isError, name]);

  if (read.isError) {
    return (
      <div className="tv-page">
        <Callout tone="error" testId="customer-sheet-missing">
          {t('customer_sheet.sheet_missing')}
        </Callout>
      </div>
    );
  }
  if (!customer) return <Spinner />;

  const actions = sheetActions(customer, { canSell: permissions.has('can_sell'), canEdit: permissions.has('can_edit_customers'), isOwner: permissions.isOwner });
  // A ticket tied to its own customer (a booking, a quote, a return) or being paid keeps it: the till opens on it as it is.
  const sell = () => {
    if (!ticketLocked(submission) && customerChangeable(tillTicket.getState().ticket)) tillTicket.setSelectedCustomer(ticketCustomerOf(customer));
    navigate({ screen: 'caisse' });
  };
  const exportData = async () => {
    setExporting(true);
    try {
      const file = await saveCustomerFile(() => customerPortabilityCsv(customer.id), false);
      pushToast({ message: t('customer_sheet.export_done', { name: file }), tone: 'positive' });
    } catch (error) {
      pushToast({ message: t(exportFailureKey(error)), tone: 'error' });
    } finally {
      setExporting(false);
    }
  };
  const lastActivity = customer.updated_at ? new Intl.DateTimeFormat(i18n.language, { dateStyle: 'medium' }).format(new Date(customer.updated_at)) : null;
  const otherShop = customer.origin_establishment_name && shop !== null && customer.origin_establishment_id !== shop.id ? customer.origin_establishment_name : null;

  return (
    <div className="tv-page" data-testid="customer-sheet">
      <div className="tv-customer-sheet__header">
        <div className="tv-customer-sheet__title">
          <span data-testid="customer-sheet-name">
            <Text size="title" weight="semibold">
              {name}
            </Text>
          </span>
          <Text tone="muted">
            {!anonymized && <Badge tone="neutral">{t(customerTypeOf(customer) === 'company' ? 'customer_sheet.type_company' : 'customer_sheet.type_individual')}</Badge>}{' '}
            {lastActivity && t('customer_sheet.last_activity', { date: lastActivity })}
            {otherShop && ` · ${t('customer_sheet.created_at_shop', { shop: otherShop })}`}
          </Text>
        </div>
        {actions.sell && (
          <Button onClick={sell} testId="customer-sell">
            {t('customer_sheet.action_sell')}
          </Button>
        )}
        {actions.edit && (
          <Button variant="secondary" onClick={() => navigate({ screen: 'clients', view: 'detail', customerId: customer.id, edit: true })} testId="customer-edit">
            {t('customer_sheet.action_edit')}
          </Button>
        )}
        {actions.export && (
          <Button variant="ghost" onClick={() => void exportData()} disabled={exporting} testId="customer-export">
            {t('customer_sheet.action_export')}
          </Button>
        )}
        {actions.anonymize && (
          <Button variant="ghost" tone="negative" onClick={() => setAnonymizing(true)} testId="customer-anonymize">
            {t('customer_sheet.action_anonymize')}
          </Button>
        )}
      </div>
      {!anonymized && (
        <>
          <div className="tv-customer-sheet__columns">
            <SheetDetails customer={customer} />
            <SheetFigures customerId={customer.id} />
          </div>
          <SheetNote key={customer.version_id} customer={customer} canEdit={permissions.has('can_edit_customers')} />
        </>
      )}
      <HistoryTabs customerId={customer.id} />
      {anonymizing && (
        <AnonymizeDialog
          customerId={customer.id}
          onClose={() => setAnonymizing(false)}
          onDone={() => {
            setAnonymizing(false);
            pushToast({ message: t('customer_sheet.anonymized_done'), tone: 'positive' });
            navigate({ screen: 'clients' });
          }}
        />
      )}
    </div>
  );
}
