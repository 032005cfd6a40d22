import { useNavigation } from '../shell/navigation-state';
import { CustomerCreateView } from './CustomerCreateView';
import { CustomerFormDrawer } from './form/CustomerFormDrawer';
import { CustomerList } from './list/CustomerList';
import { CustomerSheet } from './sheet/CustomerSheet';

/** The customers screen: the list (with the creating form over it), or one customer's sheet (with its edit form). */
export function CustomersScreen() {
  const { route, navigate } = useNavigation();
  if (route.view === 'detail' && typeof route.customerId === 'string') {
    const id = route.customerId;
    const toSheet = () => navigate({ screen: 'clients', view: 'detail', customerId: id });
    return (
      <>
        <CustomerSheet key={id} id={id} />
        {route.edit === true && <CustomerFormDrawer customerId={id} onClose={toSheet} onSaved={toSheet} />}
      </>
    );
  }
  const segment = route.view === 'liste' && typeof route.segmentId === 'string' ? route.segmentId : null;
  return (
    <>
      <CustomerList key={segment ?? ''} routeSegment={segment} />
      {route.view === 'nouveau' && <CustomerCreateView />}
    </>
  );
}
