import { TodayDashboard } from './TodayDashboard';
import './home.css';

/** The home screen: the shop's "today" dashboard. */
export function HomeScreen() {
  return (
    <div className="tv-home" data-testid="home-screen">
      <TodayDashboard />
    </div>
  );
}
