// A fuller stand-in for the desktop host than the harness's: command answers may change from
// call to call, `fetch` answers from fixtures of the web services, and tests may change the
// answers while the page runs (window.__answers). Every command and request is recorded.
export function desktopHost({ answers = {}, web = [] } = {}) {
  return {
    arg: { answers, web },
    script: ({ answers: a, web: w }) => {
      const calls = [];
      const fetches = [];
      window.__hostCalls = calls;
      window.__fetches = fetches;
      window.__answers = a;
      window.__web = w;
      const answer = (spec) => {
        // {seq: [...]}: successive answers, the last one repeating.
        if (spec && typeof spec === 'object' && Array.isArray(spec.seq)) {
          const next = spec.seq.length > 1 ? spec.seq.shift() : spec.seq[0];
          return answer(next);
        }
        if (spec && typeof spec === 'object' && 'reject' in spec) return Promise.reject(spec.reject);
        return Promise.resolve(spec === undefined ? null : spec);
      };
      window.stowlyHost = {
        invoke(name, args) {
          calls.push({ name, args: args ?? null, at: Date.now() });
          return answer(window.__answers[name]);
        },
        listen: () => () => {},
        pickFolder: async () => null,
        async fetch(url, init) {
          fetches.push({ url, init });
          const hit = window.__web.find((r) => url.includes(r.match));
          if (!hit) throw 'refused';
          if ('reject' in hit) throw hit.reject;
          return {
            status: hit.status ?? 200,
            headers: {},
            body: typeof hit.body === 'string' ? hit.body : JSON.stringify(hit.body),
          };
        },
      };
    },
  };
}

export const hostCalls = (page, name) =>
  page.evaluate((n) => window.__hostCalls.filter((c) => !n || c.name === n), name);
