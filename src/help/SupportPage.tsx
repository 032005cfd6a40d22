import { VStack } from '../components';
import { SupportSection } from '../settings/SupportSection';
import { useNavigation } from '../shell/navigation-state';
import { HelpCentre } from './HelpCentre';

/** The support section: the help centre, then the till's own log for the support staff. */
export function SupportPage() {
  const { route } = useNavigation();
  return (
    <VStack gap="md">
      <HelpCentre articleRef={typeof route.helpRef === 'string' ? route.helpRef : undefined} />
      <SupportSection />
    </VStack>
  );
}
