#include "userdb/server/classroom_schema.h"

namespace lrv::userdb {

// Version 3: a server that a student holding the machines' credentials cannot bend.
// - The administrator is a flag on a profile, set by the owner only (set_administrator), and
//   clearing keeps that profile.
// - The server makes a profile's name key from its names, and a row's name from its profile.
// - Rows are written with a session token from log_in (random, kept as a hash, expiring), not
//   with a name the client chose; the administrator's reads take the administrator's token.
// - Every text has a bound; a row beyond one is refused on its own (-2) and the rest go on.
// - Failed password checks are logged (failed_checks); after five failures for a profile within
//   15 minutes, or ten for one connection within a minute, the checks wait, longer after each
//   further failure; every failure costs half a second that no rollback gives back.
// - update_profile checks the password before it locks anything.
// - add_profile and update_profile take a request key: a call repeated after a broken
//   connection gives the first call's result.
// - A rename is noted (former_names), so that machines still holding rows of the old name can
//   carry them to the new one.
// "@crypto@" stands for the schema of pgcrypto, "@fold@" for the collation that folds names as
// the login folds them.
const char* const kClassroomUpgradeTo3Sql = R"SQL(
ALTER TABLE lorvanta.profiles
    ADD COLUMN administrator boolean NOT NULL DEFAULT false,
    ADD COLUMN created timestamptz NOT NULL DEFAULT now(),
    ADD COLUMN last_request text;
-- A server set up before keeps the administrator it had: the first profile.
UPDATE lorvanta.profiles SET administrator = true
WHERE id = (SELECT min(id) FROM lorvanta.profiles);
CREATE UNIQUE INDEX profiles_one_administrator ON lorvanta.profiles (administrator)
    WHERE administrator;

CREATE TABLE lorvanta.sessions (
    token_hash text PRIMARY KEY,
    profile_id bigint NOT NULL REFERENCES lorvanta.profiles ON DELETE CASCADE,
    expires timestamptz NOT NULL);
CREATE INDEX sessions_expires ON lorvanta.sessions (expires);

CREATE TABLE lorvanta.failed_checks (
    id bigserial PRIMARY KEY,
    profile_id bigint,
    connection text NOT NULL,
    client inet,
    at timestamptz NOT NULL DEFAULT clock_timestamp());
CREATE INDEX failed_checks_profile ON lorvanta.failed_checks (profile_id, at);
CREATE INDEX failed_checks_connection ON lorvanta.failed_checks (connection, at);

CREATE TABLE lorvanta.former_names (
    profile_id bigint NOT NULL REFERENCES lorvanta.profiles ON DELETE CASCADE,
    name text NOT NULL,
    renamed timestamptz NOT NULL DEFAULT now());

DROP FUNCTION lorvanta.check_password(bigint, text);
DROP FUNCTION lorvanta.add_profile(text, text, text, text, integer);
DROP FUNCTION lorvanta.update_profile(bigint, text, text, text, text, text, integer);
DROP FUNCTION lorvanta.add_score(text, text, text, text, text, text, text, text, text);
DROP FUNCTION lorvanta.add_answer(text, text, text, text, bigint, boolean, text, text);
DROP FUNCTION lorvanta.student_answers(text, text);
DROP FUNCTION lorvanta.admin_students(text);
DROP FUNCTION lorvanta.admin_names(text, integer);
DROP FUNCTION lorvanta.admin_scores(text, integer, text, text);
DROP FUNCTION lorvanta.admin_clear(text);
DROP FUNCTION lorvanta.admin_check(text);
DROP FUNCTION lorvanta.list_profiles();

CREATE FUNCTION lorvanta.name_key(p_first text, p_last text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = lorvanta, pg_temp AS $$
    SELECT upper((p_first || ' ' || p_last) @fold@)
$$;

-- Refuses a profile's texts beyond the profile window's bounds.
CREATE FUNCTION lorvanta.check_profile(p_first text, p_last text, p_password text,
                                       p_face integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = lorvanta, pg_temp AS $$
BEGIN
    IF p_first IS NULL OR p_last IS NULL OR char_length(p_first) > 20
       OR char_length(p_last) > 20 OR char_length(coalesce(p_password, '')) > 15
       OR p_face IS NULL OR p_face NOT BETWEEN 1 AND 40 THEN
        RAISE EXCEPTION 'A name has at most 20 characters, a password at most 15, a face 1 to 40.'
            USING ERRCODE = '22001';
    END IF;
END
$$;

-- The one place a typed password is compared. Every failure is logged and costs half a
-- second; after five failures within 15 minutes for the profile no check is made until a wait
-- has passed (30 s, doubling with each further failure, at most ten minutes), and after ten
-- within a minute on this connection none for that minute.
CREATE FUNCTION lorvanta.verify(p_id bigint, p_typed text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = lorvanta, pg_temp AS $$
DECLARE
    h text;
    here text := pg_backend_pid()::text || '@' ||
        (SELECT extract(epoch FROM backend_start)::text FROM pg_stat_activity
         WHERE pid = pg_backend_pid());
    mine integer;
    theirs integer;
    last_at timestamptz;
    wait interval;
BEGIN
    SELECT count(*), max(at) INTO theirs, last_at FROM lorvanta.failed_checks
    WHERE profile_id = p_id AND at > clock_timestamp() - interval '15 minutes';
    SELECT count(*) INTO mine FROM lorvanta.failed_checks
    WHERE connection = here AND at > clock_timestamp() - interval '1 minute';
    IF theirs >= 5 THEN
        wait := make_interval(secs => least(600, 30 * power(2, theirs - 5)));
        IF clock_timestamp() < last_at + wait THEN
            RAISE EXCEPTION 'Too many wrong passwords for this profile: try again in % seconds.',
                ceil(extract(epoch FROM last_at + wait - clock_timestamp()))
                USING ERRCODE = '28000';
        END IF;
    END IF;
    IF mine >= 10 THEN
        RAISE EXCEPTION 'Too many wrong passwords from this connection: try again in a minute.'
            USING ERRCODE = '28000';
    END IF;
    SELECT password_hash INTO h FROM lorvanta.profiles WHERE id = p_id;
    IF FOUND AND lorvanta.password_ok(h, p_typed) THEN
        RETURN true;
    END IF;
    INSERT INTO lorvanta.failed_checks (profile_id, connection, client)
    VALUES (p_id, here, inet_client_addr());
    PERFORM pg_sleep(0.5);
    RETURN false;
END
$$;

-- The profile of a session token that has not expired; NULL for any other.
CREATE FUNCTION lorvanta.session_profile(p_token text) RETURNS bigint
LANGUAGE sql STABLE SET search_path = lorvanta, pg_temp AS $$
    SELECT s.profile_id FROM lorvanta.sessions s
    WHERE s.token_hash = encode(@crypto@.digest(coalesce(p_token, ''), 'sha256'), 'hex')
      AND s.expires > now()
$$;

CREATE FUNCTION lorvanta.admin_check(p_token text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = lorvanta, pg_temp AS $$
BEGIN
    IF NOT coalesce((SELECT administrator FROM lorvanta.profiles
                     WHERE id = lorvanta.session_profile(p_token)), false) THEN
        RAISE EXCEPTION 'Only the administrator may do that.' USING ERRCODE = '28P01';
    END IF;
END
$$;

CREATE FUNCTION lorvanta.list_profiles()
RETURNS TABLE (id bigint, first_name text, last_name text, face integer, administrator boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT id, left(first_name, 20), left(last_name, 20), face, administrator
    FROM lorvanta.profiles ORDER BY administrator DESC, id
$$;

CREATE FUNCTION lorvanta.check_password(p_id bigint, p_typed text) RETURNS boolean
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT lorvanta.verify(p_id, left(p_typed, 100))
$$;

-- A session token for the profile when the password is right, else NULL. The token is what
-- writing that student's rows and reading their answers take; the server keeps its hash only.
CREATE FUNCTION lorvanta.log_in(p_id bigint, p_typed text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE t text;
BEGIN
    IF NOT lorvanta.verify(p_id, left(p_typed, 100)) THEN
        RETURN NULL;
    END IF;
    DELETE FROM lorvanta.sessions WHERE expires < now();
    t := encode(@crypto@.gen_random_bytes(32), 'hex');
    INSERT INTO lorvanta.sessions
    VALUES (encode(@crypto@.digest(t, 'sha256'), 'hex'), p_id, now() + interval '24 hours');
    RETURN t;
END
$$;

-- The new profile's key; NULL when the name is taken. `p_request` names the call: the same
-- call repeated (its connection broke before the answer came) returns the profile it made.
CREATE FUNCTION lorvanta.add_profile(p_first text, p_last text, p_password text,
                                     p_face integer, p_request text) RETURNS bigint
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE pid bigint;
BEGIN
    PERFORM lorvanta.check_profile(p_first, p_last, p_password, p_face);
    INSERT INTO lorvanta.profiles (first_name, last_name, name_key, password_hash, face,
                                   last_request)
    VALUES (p_first, p_last, lorvanta.name_key(p_first, p_last), lorvanta.hash_of(p_password),
            p_face, left(p_request, 100))
    ON CONFLICT (name_key) DO NOTHING
    RETURNING id INTO pid;
    IF pid IS NULL AND p_request IS NOT NULL THEN
        SELECT id INTO pid FROM lorvanta.profiles
        WHERE name_key = lorvanta.name_key(p_first, p_last) AND last_request = p_request;
    END IF;
    RETURN pid;
END
$$;

-- 0 changed, 1 not allowed (wrong password or no such profile), 2 the new name is taken. The
-- password is checked before anything is locked: a wrong one holds up nobody.
CREATE FUNCTION lorvanta.update_profile(p_id bigint, p_old text, p_first text, p_last text,
                                        p_password text, p_face integer, p_request text)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp
SET lock_timeout = '5s' AS $$
DECLARE h text; old_name text; new_name text := p_first || ' ' || p_last;
BEGIN
    PERFORM lorvanta.check_profile(p_first, p_last, p_password, p_face);
    SELECT password_hash, first_name || ' ' || last_name INTO h, old_name
    FROM lorvanta.profiles WHERE id = p_id;
    IF NOT FOUND THEN
        RETURN 1;
    END IF;
    IF p_request IS NOT NULL
       AND p_request = (SELECT last_request FROM lorvanta.profiles WHERE id = p_id) THEN
        RETURN 0;
    END IF;
    IF NOT lorvanta.verify(p_id, left(p_old, 100)) THEN
        RETURN 1;
    END IF;
    BEGIN
        -- Only while the password is still the one just checked.
        UPDATE lorvanta.profiles
        SET first_name = p_first, last_name = p_last,
            name_key = lorvanta.name_key(p_first, p_last),
            password_hash = lorvanta.hash_of(p_password), face = p_face,
            last_request = left(p_request, 100)
        WHERE id = p_id AND password_hash IS NOT DISTINCT FROM h;
        IF NOT FOUND THEN
            RETURN 1;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        RETURN 2;
    END;
    IF new_name <> old_name THEN
        INSERT INTO lorvanta.former_names (profile_id, name) VALUES (p_id, old_name);
        UPDATE lorvanta.scores SET t_name = new_name WHERE profile_id = p_id;
        UPDATE lorvanta.answers SET t_name = new_name WHERE profile_id = p_id;
    END IF;
    RETURN 0;
END
$$;

-- The names the token's student had before, each with the moment it was left.
CREATE FUNCTION lorvanta.former_names(p_token text)
RETURNS TABLE (name text, renamed timestamptz)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT f.name, f.renamed FROM lorvanta.former_names f
    WHERE f.profile_id = lorvanta.session_profile(p_token) ORDER BY f.renamed
$$;

-- 1 stored, 0 stored before (the same row key), -1 no session of that token (unknown,
-- expired, or its profile cleared), -2 refused: a text beyond its bound.
CREATE FUNCTION lorvanta.add_score(p_token text, p_row_key text, p_activity text,
                                   p_subject text, p_text text, p_number text, p_date text,
                                   p_time text)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp
SET lock_timeout = '5s' AS $$
DECLARE pid bigint; n integer;
BEGIN
    IF char_length(p_row_key) > 100 OR char_length(p_activity) > 100
       OR char_length(p_subject) > 200 OR char_length(p_text) > 100
       OR char_length(p_number) > 40 OR char_length(p_date) > 40 OR char_length(p_time) > 40 THEN
        RETURN -2;
    END IF;
    PERFORM pg_advisory_xact_lock_shared(hashtext('lorvanta.scores'));
    pid := lorvanta.session_profile(p_token);
    IF pid IS NULL THEN
        RETURN -1;
    END IF;
    INSERT INTO lorvanta.scores (row_key, profile_id, t_name, t_activity, t_subject, text_score,
                                 number_score, n_date, n_time)
    SELECT p_row_key, pid, p.first_name || ' ' || p.last_name, p_activity, p_subject, p_text,
           p_number, p_date, p_time
    FROM lorvanta.profiles p WHERE p.id = pid
    ON CONFLICT (row_key) DO NOTHING;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

CREATE FUNCTION lorvanta.add_answer(p_token text, p_row_key text, p_subject_file text,
                                    p_phrase bigint, p_right boolean, p_date text, p_time text)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp
SET lock_timeout = '5s' AS $$
DECLARE pid bigint; n integer;
BEGIN
    IF char_length(p_row_key) > 100 OR char_length(p_subject_file) > 260
       OR char_length(p_date) > 40 OR char_length(p_time) > 40 THEN
        RETURN -2;
    END IF;
    PERFORM pg_advisory_xact_lock_shared(hashtext('lorvanta.scores'));
    pid := lorvanta.session_profile(p_token);
    IF pid IS NULL THEN
        RETURN -1;
    END IF;
    INSERT INTO lorvanta.answers (row_key, profile_id, t_name, subject_file, phrase,
                                  right_answer, n_date, n_time)
    SELECT p_row_key, pid, p.first_name || ' ' || p.last_name, p_subject_file, p_phrase,
           p_right, p_date, p_time
    FROM lorvanta.profiles p WHERE p.id = pid
    ON CONFLICT (row_key) DO NOTHING;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- The token's student's answers phrase by phrase, each phrase's in the order they arrived.
CREATE FUNCTION lorvanta.student_answers(p_token text)
RETURNS TABLE (subject_file text, phrase bigint, right_answer boolean, n_date text, n_time text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE pid bigint := lorvanta.session_profile(p_token);
BEGIN
    IF pid IS NULL THEN
        RAISE EXCEPTION 'No session of that token.' USING ERRCODE = '28P01';
    END IF;
    RETURN QUERY SELECT a.subject_file, a.phrase, a.right_answer, a.n_date, a.n_time
                 FROM lorvanta.answers a WHERE a.profile_id = pid
                 ORDER BY a.subject_file, a.phrase, a.id;
END
$$;

CREATE FUNCTION lorvanta.admin_students(p_token text)
RETURNS TABLE (id bigint, name text, face integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_token);
    RETURN QUERY SELECT p.id, left(p.first_name, 20) || ' ' || left(p.last_name, 20), p.face
                 FROM lorvanta.profiles p ORDER BY p.administrator DESC, p.id;
END
$$;

-- p_what 0: activities, 1: subjects; each once, in the order of its first score.
CREATE FUNCTION lorvanta.admin_names(p_token text, p_what integer)
RETURNS TABLE (name text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_token);
    IF p_what = 0 THEN
        RETURN QUERY SELECT s.t_activity FROM lorvanta.scores s WHERE s.t_activity IS NOT NULL
                     GROUP BY s.t_activity ORDER BY min(s.id);
    ELSE
        RETURN QUERY SELECT s.t_subject FROM lorvanta.scores s WHERE s.t_subject IS NOT NULL
                     GROUP BY s.t_subject ORDER BY min(s.id);
    END IF;
END
$$;

-- A student named in p_parent or p_node is the profile of that name now: its rows are found
-- by the profile they belong to, whatever name they were stored under.
CREATE FUNCTION lorvanta.admin_scores(p_token text, p_view integer, p_parent text, p_node text)
RETURNS TABLE (first text, text_score text, number_score text, n_date text, n_time text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_token);
    IF p_view = 0 THEN
        RETURN QUERY SELECT s.t_subject, s.text_score, s.number_score, s.n_date, s.n_time
                     FROM lorvanta.scores s JOIN lorvanta.profiles p ON p.id = s.profile_id
                     WHERE p.first_name || ' ' || p.last_name = p_parent
                       AND s.t_activity = p_node
                     ORDER BY s.id;
    ELSIF p_view = 1 THEN
        RETURN QUERY SELECT p.first_name || ' ' || p.last_name, s.text_score, s.number_score,
                            s.n_date, s.n_time
                     FROM lorvanta.scores s JOIN lorvanta.profiles p ON p.id = s.profile_id
                     WHERE s.t_activity = p_parent AND s.t_subject = p_node
                     ORDER BY s.id;
    ELSE
        RETURN QUERY SELECT s.t_activity, s.text_score, s.number_score, s.n_date, s.n_time
                     FROM lorvanta.scores s JOIN lorvanta.profiles p ON p.id = s.profile_id
                     WHERE s.t_subject = p_parent
                       AND p.first_name || ' ' || p.last_name = p_node
                     ORDER BY s.id;
    END IF;
END
$$;

-- Copies everything, then empties scores, answers, sessions and every profile but the
-- administrator's.
CREATE FUNCTION lorvanta.admin_clear(p_token text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE copy text; n integer := 1;
BEGIN
    PERFORM lorvanta.admin_check(p_token);
    IF NOT pg_try_advisory_xact_lock(hashtext('lorvanta.scores')) THEN
        RAISE EXCEPTION 'Another machine is writing a score just now; nothing was cleared.'
            USING ERRCODE = '55P03';
    END IF;
    copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS');
    WHILE to_regclass('lorvanta.' || quote_ident(copy || '_scores')) IS NOT NULL LOOP
        n := n + 1;
        copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS') || '_' || n;
    END LOOP;
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.profiles', copy || '_profiles');
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.scores', copy || '_scores');
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.answers', copy || '_answers');
    DELETE FROM lorvanta.answers;
    DELETE FROM lorvanta.scores;
    DELETE FROM lorvanta.sessions
    WHERE profile_id IN (SELECT id FROM lorvanta.profiles WHERE NOT administrator);
    DELETE FROM lorvanta.profiles WHERE NOT administrator;
    RETURN copy;
END
$$;

-- The owner's act: makes the profile `p_id` the administrator (the one before stops being it).
-- Not granted to the client role.
CREATE FUNCTION lorvanta.set_administrator(p_id bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = lorvanta, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM lorvanta.profiles WHERE id = p_id) THEN
        RAISE EXCEPTION 'There is no profile %.', p_id USING ERRCODE = '22023';
    END IF;
    UPDATE lorvanta.profiles SET administrator = false WHERE administrator AND id <> p_id;
    UPDATE lorvanta.profiles SET administrator = true WHERE id = p_id;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA lorvanta FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
    lorvanta.list_profiles(), lorvanta.check_password(bigint, text),
    lorvanta.log_in(bigint, text),
    lorvanta.add_profile(text, text, text, integer, text),
    lorvanta.update_profile(bigint, text, text, text, text, integer, text),
    lorvanta.former_names(text),
    lorvanta.add_score(text, text, text, text, text, text, text, text),
    lorvanta.add_answer(text, text, text, bigint, boolean, text, text),
    lorvanta.student_answers(text),
    lorvanta.admin_students(text), lorvanta.admin_names(text, integer),
    lorvanta.admin_scores(text, integer, text, text), lorvanta.admin_clear(text)
TO lorvanta_client;
UPDATE lorvanta.settings SET value = '3' WHERE name = 'schema_version';
)SQL";

// The two functions that call pgcrypto, made again after every set-up or upgrade: pgcrypto
// may have moved to its own schema.
const char* const kClassroomCryptoSql = R"SQL(
CREATE OR REPLACE FUNCTION lorvanta.password_ok(p_hash text, p_typed text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lorvanta, pg_temp AS $$
    SELECT CASE WHEN p_hash IS NULL THEN coalesce(p_typed, '') = ''
                ELSE @crypto@.crypt(coalesce(p_typed, ''), p_hash) = p_hash END
$$;

CREATE OR REPLACE FUNCTION lorvanta.hash_of(p_password text) RETURNS text
LANGUAGE sql VOLATILE SET search_path = lorvanta, pg_temp AS $$
    SELECT CASE WHEN coalesce(p_password, '') = '' THEN NULL
                ELSE @crypto@.crypt(p_password, @crypto@.gen_salt('bf')) END
$$;
REVOKE EXECUTE ON FUNCTION lorvanta.password_ok(text, text), lorvanta.hash_of(text) FROM PUBLIC;
)SQL";

}  // namespace lrv::userdb
