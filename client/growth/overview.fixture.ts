/** A complete overview for unit tests, with the fields a case changes. */
export function sampleOverview(change: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    enabled: true,
    level: 2,
    levelName: '守时人',
    stars: 0,
    totalExp: 150,
    totalScore: 4,
    lastScoreGain: 4,
    checkinDays: 6,
    importedDays: 0,
    currentStreak: 3,
    tier: { key: 'start', color: '#7a6f5e' },
    tiers: [
      { key: 'start', min: 0, color: '#7a6f5e' },
      { key: 'advance', min: 8, color: '#3f7550' },
    ],
    nextTier: { key: 'advance', left: 4 },
    beatPercent: null,
    next: { daysLeft: 1, days: 7, exp: 120, expLeft: 0, name: '节律师', isMax: false, nextStarDays: 0 },
    badges: [{ code: 'level_1', unlockedAt: '2026-03-01T16:30:00.000Z' }, { code: 'level_2' }],
    todayPool: { total: 15, cap: 60, items: [{ key: 'checkin', got: 5, max: 5 }] },
    ...change,
  }
}
