import type { ReactNode } from 'react';
import { HStack, VStack } from './Stack';
import { Text } from './Text';

/** A setting or a section's heading: its name and a hint on the left, its control on the right. */
export function SettingRow({ label, hint, children }: { label: ReactNode; hint: ReactNode; children: ReactNode }) {
  return (
    <HStack justify="space-between">
      <VStack gap="xs">
        <Text weight="semibold">{label}</Text>
        <Text size="caption" tone="muted">
          {hint}
        </Text>
      </VStack>
      {children}
    </HStack>
  );
}
