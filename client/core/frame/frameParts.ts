export interface FrameParts {
  /** Sidebar, user menu and content area around the routed view. */
  sidebarFrame: boolean
  publicFooter: boolean
}

/** Which parts of the frame a route shows, re-evaluated on every route change. */
export function frameParts(routeName: unknown, path: string, signedIn: boolean): FrameParts {
  const admin = path.startsWith('/admin/')
  const barePublic = routeName === 'home' || routeName === 'login' || (routeName === 'help' && !signedIn)
  return {
    sidebarFrame: !admin && !barePublic,
    publicFooter: !signedIn && !admin && !['home', 'login', 'help'].includes(String(routeName)),
  }
}

/** The input assistant's button: signed in, switched on, and not on sign-in, landing or administration pages. */
export function showsAssistant(
  routeName: unknown,
  path: string,
  signedIn: boolean,
  enabled: boolean,
): boolean {
  return signedIn && enabled && routeName !== 'login' && routeName !== 'home' && !path.startsWith('/admin/')
}
