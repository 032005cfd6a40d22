import { useNavigation } from '../shell/navigation-state';
import { CustomerFormDrawer } from './form/CustomerFormDrawer';

/** The customers screen's `nouveau` view: the form over the list, then the new customer's sheet. */
export function CustomerCreateView() {
  const { navigate } = useNavigation();
  return (
    <CustomerFormDrawer
      onClose={() => navigate({ screen: 'clients', view: 'liste' })}
      onSaved={(record) => navigate({ screen: 'clients', view: 'detail', customerId: record.id })}
    />
  );
}
