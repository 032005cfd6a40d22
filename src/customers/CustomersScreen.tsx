import { lazy, Suspense } from 'react';
import { Spinner } from '../components';
import { partLoader } from '../navigation/screen-modules.ts';
import { useNavigation } from '../shell/navigation-state';
import { CustomerCreateView } from './CustomerCreateView';
import { CustomerFormDrawer } from './form/CustomerFormDrawer';
import { CustomerList } from './list/CustomerList';
import { CustomerSheet } from './sheet/CustomerSheet';

// The segments are an owner's views, fetched with their texts when first opened.
const loadSegments = partLoader('segments', 'the customer segments', () => import('../segments/SegmentsScreen'));
const SegmentsScreen = lazy(async () => ({ default: (await loadSegments()).SegmentsScreen }));
const SEGMENT_VIEWS = new Set(['segments', 'segment', 'segment_new']);

/** The customers screen: the list (with the creating form over it), one customer's sheet (with its edit form), or the segments. */
export function CustomersScreen() {
  const { route, navigate } = useNavigation();
  if (typeof route.view === 'string' && SEGMENT_VIEWS.has(route.view)) {
    return (
      <Suspense fallback={<Spinner />}>
        <SegmentsScreen />
      </Suspense>
    );
  }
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
