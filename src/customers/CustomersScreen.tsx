import { lazy, Suspense } from 'react';
import { Spinner } from '../components';
import { partLoader } from '../navigation/screen-modules.ts';
import { useNavigation } from '../shell/navigation-state';
import { CustomerList } from './list/CustomerList';
import { CustomerSheet } from './sheet/CustomerSheet';

// The segments are an owner's views, fetched with their texts when first opened.
const loadSegments = partLoader('segments', 'the customer segments', () => import('../segments/SegmentsScreen'));
const SegmentsScreen = lazy(async () => ({ default: (await loadSegments()).SegmentsScreen }));
const SEGMENT_VIEWS = new Set(['segments', 'segment', 'segment_new']);

/** The customers screen: the list, one customer's sheet, or the segments. */
export function CustomersScreen() {
  const { route } = useNavigation();
  if (typeof route.view === 'string' && SEGMENT_VIEWS.has(route.view)) {
    return (
      <Suspense fallback={<Spinner />}>
        <SegmentsScreen />
      </Suspense>
    );
  }
  if (route.view === 'detail' && typeof route.customerId === 'string') return <CustomerSheet key={route.customerId} id={route.customerId} />;
  const segment = route.view === 'liste' && typeof route.segmentId === 'string' ? route.segmentId : null;
  return <CustomerList key={segment ?? ''} routeSegment={segment} />;
}
