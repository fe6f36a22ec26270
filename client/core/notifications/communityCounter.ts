/**
 * What the notification list needs of the community page: the number of its unread messages and
 * a way to acknowledge them all. The community area provides it; until then the count is 0.
 */
export interface CommunityCounter {
  /** The current number of unread community messages. */
  unreadCount(): Promise<number>
  /** Marks every community message read; false when that failed. */
  acknowledgeAll(): Promise<boolean>
  /** Re-reads the community's read cursors after another tab moved them. */
  reloadCursors?(): void
  /** Storage keys whose change in another tab moves the cursors. */
  cursorKeys?(userId: number): string[]
}

let provided: CommunityCounter | null = null

export function provideCommunityCounter(counter: CommunityCounter | null): void {
  provided = counter
}

export function communityCounter(): CommunityCounter | null {
  return provided
}
