import { useNavigation } from '../shell/navigation-state';
import { CustomerList } from './list/CustomerList';
import { CustomerSheet } from './sheet/CustomerSheet';

/** The customers screen: the list, or one customer's sheet. */
export function CustomersScreen() {
  const { route } = useNavigation();
  if (route.view === 'detail' && typeof route.customerId === 'string') return <CustomerSheet key={route.customerId} id={route.customerId} />;
  const segment = route.view === 'liste' && typeof route.segmentId === 'string' ? route.segmentId : null;
  return <CustomerList key={segment ?? ''} routeSegment={segment} />;
}
