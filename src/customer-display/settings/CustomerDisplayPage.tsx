import { VStack } from '../../components';
import { CustomerDisplaySection } from '../windows/CustomerDisplaySection';
import { DisplayCustomSection } from './DisplayCustomSection';

/** The customer-display settings page: this till's own display, then the shop's texts for every display. */
export function CustomerDisplayPage() {
  return (
    <VStack gap="lg">
      <CustomerDisplaySection />
      <DisplayCustomSection />
    </VStack>
  );
}
