import { VStack } from '../../components';
import { platform } from '../../platform';
import { storedTraining } from '../../services/stored-identity.ts';
import { LanDevicesSection } from '../lan/LanDevicesSection';
import { CustomerDisplaySection } from '../windows/CustomerDisplaySection';
import { DisplayCustomSection } from './DisplayCustomSection';

/**
 * The customer-display settings page: this till's own display, the shop's WiFi devices (inside the
 * application, outside training), then the shop's texts for every display.
 */
export function CustomerDisplayPage() {
  return (
    <VStack gap="lg">
      <CustomerDisplaySection />
      {platform.setting === 'desktop' && storedTraining() === null && <LanDevicesSection />}
      <DisplayCustomSection />
    </VStack>
  );
}
